#pragma once
// TMonitorWindow: a resizable window of its own ("Monitor") with both
// channels' rows on one time line (MonitorView), above it the controls:
// a check box per source (in its colour) that shows or hides it, the stamp
// format, the data's display mode (ASCII, HEX, both), the pause that starts
// a new row (1 ms to 10 s) and "Save as text..."; below, a line of notices
// (rows that came while the view holds its place, a capture being read or
// cut short).
//
// The display mode and the pause go to the model's row rules too: in ASCII a
// line end ends a row. A live monitor applies them from the next event on;
// a capture window reads its file again with them (OnRulesChanged).
//
// Threads: UI thread only. Errors: a file that cannot be saved is told in a
// message box (or the message step).
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class FileFolders;
class MonitorView;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TMonitorModel;

class TMonitorWindow : public QWidget {
    Q_OBJECT
public:
    // The model is not owned and must outlive the window.
    TMonitorWindow(TMonitorModel& model, QWidget* parent, const QString& title);
    // A window of its own model (a capture's); it goes with the window.
    TMonitorWindow(std::unique_ptr<TMonitorModel> model, QWidget* parent, const QString& title);
    ~TMonitorWindow() override;

    MonitorView* View = nullptr;
    QCheckBox* SourceBox[4] = {};
    QComboBox* StampBox = nullptr;
    QComboBox* ModeBox = nullptr;
    QSpinBox* PauseBox = nullptr;
    QPushButton* SaveButton = nullptr;
    QLabel* NoticeLabel = nullptr;

    // A line of its own under the rows (a capture's state); empty: none.
    void SetNotice(const QString& text);

    // Writes every row (hidden ones too) in the text log's format; empty, or
    // the reason it failed.
    QString SaveAsText(const QString& path) const;
    void SaveButtonClick();

    // After the mode or the pause changed.
    std::function<void()> OnRulesChanged;
    // After the window was hidden (closed).
    std::function<void()> OnHidden;

    // "Save as text..." opens in the folder last used for that (none: the
    // working directory); folders must outlive the window.
    void SetFileFolders(FileFolders* folders) { folders_ = folders; }

    // Stand-ins for the user (tests): the file chosen for saving (empty:
    // cancelled), the message shown. An empty step restores the dialog.
    void SetSaveFileStep(std::function<QString()> step) { saveFileStep_ = std::move(step); }
    void SetMessageStep(std::function<void(const QString&)> step) { messageStep_ = std::move(step); }
    void Tell(const QString& message);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void ApplyRules();
    void UpdateNotices();

    std::unique_ptr<TMonitorModel> ownModel_;
    TMonitorModel& model_;
    QString notice_;
    FileFolders* folders_ = nullptr;
    std::function<QString()> saveFileStep_;
    std::function<void(const QString&)> messageStep_;
};
