#pragma once
// FindBar: the find bar of one channel's receive display, over the foot of
// the display, hidden until Open (Ctrl+F in the display, or Edit > Channel
// n > Find...). It finds text (the characters as the display's code page
// bytes, letter case optionally ignored), a hex byte sequence ("0D 0A 1B")
// or a PCRE2 regular expression in the bytes the display shows. Under the
// channel's UTF-8 character set, text and regex characters are looked for
// as their UTF-8 bytes.
//
// Next (Enter, F3) and Previous (Shift+Enter, Shift+F3) go from the end or
// the start of the selection (the caret when there is none), wrapping
// around once; the match is selected and scrolled into view in every mode.
// Count counts all matches. Both run on threads of their own over a
// snapshot of the bytes, with their progress in the bar's status line;
// Stop (or Esc while one runs) ends them. Esc otherwise closes the bar.
// A display that starts over (cleared, mode changed) while a search runs
// makes its result void: the status says so.
//
// Threads: UI thread. Errors: an invalid pattern, a character the code
// page lacks, or nothing found: a beep and the reason in the status line.
#include <QFrame>

#include <cstdint>
#include <memory>

#include "platform/gui/BackgroundTask.h"
#include "platform/search/FindPattern.h"

class ChannelData;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class FindBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 50;

    // Placed in `parent` over the foot of `displayGeometry`.
    FindBar(ChannelData& data, const QRect& displayGeometry, QWidget* parent);
    ~FindBar() override;

    void Open();
    void FindNext();
    void FindPrevious();
    void Count();
    void StopSearches();
    bool Searching() const;

    QLineEdit* PatternField = nullptr;
    QComboBox* KindBox = nullptr; // Text, Hex, Regex (index = FindKind)
    QCheckBox* IgnoreCase = nullptr;
    QPushButton* NextButton = nullptr;
    QPushButton* PreviousButton = nullptr;
    QPushButton* CountButton = nullptr;
    QPushButton* StopButton = nullptr;
    QToolButton* CloseButton = nullptr;
    QLabel* Status = nullptr;

signals:
    // A search or a count ended (found, not found, stopped, void).
    void SearchEnded();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Direction { Forward, Backward };
    void Find(Direction direction);
    bool MakePattern(FindPattern& pattern);
    // The matcher of the bar's pattern; null (the problem shown) when the
    // pattern cannot be made or compiled.
    std::shared_ptr<Matcher> CompiledMatcher();
    void SelectMatch(std::uint64_t begin, std::uint64_t end);
    void ShowProblem(const QString& text);
    void UpdateButtons();
    // Enter, F3 (with Shift: backward) and Esc; true when taken.
    bool HandleKey(const QKeyEvent& event);

    ChannelData& data_;
    BackgroundTask search_;
    BackgroundTask count_;
};
