/*
 * Searches a channel's receive display for a text, hex or regex pattern and selects the match, or
 * counts the matches. Each run compiles the fields into a matcher, takes a snapshot of the
 * display's bytes and hands both to a background task, so the display can go on receiving
 * meanwhile. Results come back through shared objects that the end callback reads, and SelectMatch
 * turns byte positions into a selection. That selection is also the state between two finds, since
 * the next one starts from its edge. Finding and counting have a task each but share the status
 * label.
 */
#include "app/find/FindBar.h"

#include "app/display/ChannelData.h"
#include "app/transmit/TextEncoding.h"
#include "platform/display/Cp1252.h"
#include "platform/display/LineStore.h"
#include "platform/gui/Beep.h"
#include "platform/search/SnapshotSearch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <memory>
#include <optional>
#include <variant>

namespace {

constexpr int kRow = 24;

// An empty total counts as finished, which also avoids a division by zero. The division rounds
// down: 199 of 200 gives 99 %.
QString Percent(std::uint64_t done, std::uint64_t total)
{
    const std::uint64_t percent = total == 0 ? 100 : done * 100 / total;
    return QString::number(percent) + QStringLiteral(" %");
}

} // namespace

FindBar::FindBar(ChannelData& data, const QRect& displayGeometry, QWidget* parent)
    : QFrame(parent)
    , data_(data)
    , search_(this)
    , count_(this)
{
    setObjectName(QStringLiteral("FindBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: with top 10 and height
    // 100 it is 109, and the bar ends on that same row, covering the lowest part of the display.
    setGeometry(displayGeometry.left(), displayGeometry.bottom() + 1 - kHeight, displayGeometry.width(), kHeight);

    const int width = displayGeometry.width();
    PatternField = new QLineEdit(this);
    PatternField->setObjectName(QStringLiteral("FindText"));
    PatternField->setGeometry(2, 2, width - 200, kRow - 2);
    PatternField->setPlaceholderText(QStringLiteral("find"));
    KindBox = new QComboBox(this);
    KindBox->setObjectName(QStringLiteral("FindKind"));
    // MakePattern casts the chosen index to FindKind, so the order here must stay that of the
    // enumerators.
    KindBox->addItems({QStringLiteral("Text"), QStringLiteral("Hex"), QStringLiteral("Regex")});
    KindBox->setGeometry(width - 196, 2, 70, kRow - 2);
    IgnoreCase = new QCheckBox(QStringLiteral("ignore case"), this);
    IgnoreCase->setObjectName(QStringLiteral("FindIgnoreCase"));
    IgnoreCase->setGeometry(width - 122, 2, 96, kRow - 2);
    CloseButton = new QToolButton(this);
    CloseButton->setObjectName(QStringLiteral("FindClose"));
    CloseButton->setText(QStringLiteral("x"));
    CloseButton->setToolTip(QStringLiteral("Close the find bar (Esc)"));
    CloseButton->setGeometry(width - 24, 2, 20, kRow - 2);

    const auto button = [this](const char* name, const QString& text, int left, int buttonWidth) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1StringView(name));
        b->setGeometry(left, kRow + 1, buttonWidth, kRow - 2);
        b->setAutoDefault(false);
        // A click on a button leaves the focus where it was, so typing can go on in the pattern
        // field; Tab still reaches the buttons.
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    NextButton = button("FindNext", QStringLiteral("Next"), 2, 50);
    PreviousButton = button("FindPrevious", QStringLiteral("Previous"), 54, 60);
    CountButton = button("FindCount", QStringLiteral("Count"), 116, 50);
    StopButton = button("FindStop", QStringLiteral("Stop"), 168, 44);
    Status = new QLabel(this);
    Status->setObjectName(QStringLiteral("FindStatus"));
    Status->setGeometry(216, kRow + 1, width - 220, kRow - 2);

    connect(NextButton, &QPushButton::clicked, this, &FindBar::FindNext);
    connect(PreviousButton, &QPushButton::clicked, this, &FindBar::FindPrevious);
    connect(CountButton, &QPushButton::clicked, this, &FindBar::Count);
    connect(StopButton, &QPushButton::clicked, this, &FindBar::StopSearches);
    connect(CloseButton, &QToolButton::clicked, this, [this] {
        // Hiding the bar does not end a running task by itself.
        StopSearches();
        hide();
    });
    PatternField->installEventFilter(this);
    UpdateButtons();
    hide();
}

FindBar::~FindBar() = default;

void FindBar::Open()
{
    show();
    // The bar lies over the display's lower edge and has to be on top to be seen.
    raise();
    PatternField->setFocus();
    // With the old pattern selected, typing replaces it and Enter repeats it.
    PatternField->selectAll();
}

bool FindBar::Searching() const
{
    return search_.Running() || count_.Running();
}

// Has to be called after each start and at each end of a task, because nothing else ties the Stop
// button to them.
void FindBar::UpdateButtons()
{
    StopButton->setEnabled(Searching());
}

void FindBar::ShowProblem(const QString& text)
{
    Status->setText(text);
    SystemBeep();
}

// Returns false only when the text has no code page 1252 form, and the user has then been told.
// Hex text goes on as typed, so mistakes in it come out in CompiledMatcher.
bool FindBar::MakePattern(FindPattern& pattern)
{
    pattern.kind = static_cast<FindKind>(KindBox->currentIndex());
    pattern.letterCase = IgnoreCase->isChecked() ? LetterCase::Ignore : LetterCase::Exact;
    if (pattern.kind == FindKind::Hex) {
        pattern.text = PatternField->text().toStdString();
        return true;
    }
    // Under UTF-8 the bytes that arrive for a character are its UTF-8 bytes.
    if (data_.Options().characterSet == CharacterSet::Utf8) {
        pattern.text = EncodeText(PatternField->text(), CharacterSet::Utf8);
        return true;
    }
    if (!EncodeCp1252(PatternField->text(), pattern.text)) {
        ShowProblem(QStringLiteral("a character is not in the display's code page (1252)"));
        return false;
    }
    return true;
}

void FindBar::FindNext()
{
    Find(Direction::Forward);
}

void FindBar::FindPrevious()
{
    Find(Direction::Backward);
}

// Null means that the reason is already in the status label, so callers just return.
std::shared_ptr<Matcher> FindBar::CompiledMatcher()
{
    FindPattern pattern;
    if (!MakePattern(pattern))
        return nullptr;
    auto compiled = CompileFindPattern(pattern);
    if (auto* error = std::get_if<std::string>(&compiled)) {
        ShowProblem(QString::fromStdString(*error));
        return nullptr;
    }
    // The error was ruled out above, so the variant holds the matcher.
    return std::move(std::get<0>(compiled));
}

void FindBar::Find(Direction direction)
{
    const std::shared_ptr<Matcher> matcher = CompiledMatcher();
    if (!matcher)
        return;
    const DisplayLayout& layout = data_.ReceiveLayout();
    const LineStore& lines = data_.ReceiveDisplay();
    // Forward starts behind the selection and backward before it, so that repeating a find moves
    // on from the match that SelectMatch has just selected.
    const TextPos place = direction == Direction::Forward ? lines.SelectionEnd() : lines.SelectionStart();
    const std::size_t from = layout.ByteAt(place);
    // Taken here, before the task starts, so the work reads a fixed set of bytes and not the
    // layout, which may change. It is shared because the lambda that holds it may be copied.
    auto bytes = std::make_shared<const ByteSnapshot>(layout.Bytes().Snapshot(0, layout.Bytes().Size()));
    // Byte positions mean something only within one generation, so the end callback compares this
    // value before it uses the match.
    const std::uint64_t generation = layout.Generation();
    // The lambdas capture by value; through these pointers the work and the end callback still see
    // the same result.
    auto found = std::make_shared<std::optional<ByteMatch>>();
    auto wrapped = std::make_shared<bool>(false);

    // Captures copies and shared pointers and uses no member of the bar.
    const auto work = [=](const std::atomic<bool>& stop, const BackgroundTask::Progress& progress) {
        const std::size_t size = bytes->Size();
        if (direction == Direction::Forward) {
            // Progress counts from the starting place: with from at 600, position 700 reports 100.
            // The min keeps the unsigned difference at 0 for a position before from.
            const SearchControl control{&stop, [&](std::size_t at) { progress(at - std::min(at, from)); }};
            *found = FindForward(*bytes, *matcher, from, control);
            // From 0 the first pass has already covered everything, and a stopped search must not
            // begin a second pass.
            if (!*found && from > 0 && !stop) {
                *wrapped = true;
                const SearchControl again{&stop, [&](std::size_t at) { progress(size - from + at); }};
                *found = FindForward(*bytes, *matcher, 0, again);
            }
            return;
        }
        // Backward reports no progress, so the label stays at its first text until the end.
        const SearchControl control{&stop, {}};
        *found = FindBackward(*bytes, *matcher, from, control);
        // Wraps to the snapshot's end, which is pointless if the search began there.
        if (!*found && from < size && !stop) {
            *wrapped = true;
            *found = FindBackward(*bytes, *matcher, size, control);
        }
    };
    const std::uint64_t total = bytes->Size();
    Status->setText(QStringLiteral("searching..."));
    search_.Start(
        work,
        [this, total](std::uint64_t done) {
            Status->setText(QStringLiteral("searching... ") + Percent(done, total));
        },
        [this, found, wrapped, generation](const BackgroundTask::End& end) {
            UpdateButtons();
            // Asked first, because a stopped search usually has no match either and would
            // otherwise be reported as not found.
            if (end.stopped) {
                Status->setText(QStringLiteral("search stopped"));
            } else if (data_.ReceiveLayout().Generation() != generation) {
                ShowProblem(QStringLiteral("the display started over meanwhile; find again"));
            } else if (!*found) {
                ShowProblem(QStringLiteral("not found"));
            } else {
                SelectMatch(found->value().begin, found->value().end);
                // Must follow SelectMatch, which sets the label anew and would wipe out the
                // addition.
                if (*wrapped)
                    Status->setText(Status->text() + QStringLiteral(" (wrapped around)"));
            }
            // Sent whether the search found something, failed or was stopped, and after the label
            // and selection are up to date.
            emit SearchEnded();
        });
    UpdateButtons();
}

void FindBar::SelectMatch(std::uint64_t begin, std::uint64_t end)
{
    const DisplayLayout& layout = data_.ReceiveLayout();
    // The snapshot holds all stored bytes, but the layout may not have reached the newest yet, and
    // without lines there is no position to select.
    if (end > layout.LaidOut()) {
        ShowProblem(QStringLiteral("found beyond the lines laid out so far; find again in a moment"));
        return;
    }
    LineStore& lines = data_.ReceiveDisplay();
    // Puts the anchor at the match's start; the next call then stretches the selection to its end.
    // In the other order the selection would be lost.
    lines.SetCaret(layout.PositionBefore(begin));
    lines.MoveCaretKeepAnchor(layout.PositionAfter(end));
    // In mode both the character line under the hex line comes along.
    lines.ScrollCaretIntoView(data_.Mode() == 2 ? 1 : 0);
    // begin counts from 0, and the size is that of now, which may have grown since the search
    // began.
    Status->setText(QStringLiteral("found at byte %1 of %2").arg(begin).arg(layout.Bytes().Size()));
}

// Works like Find but needs no generation check: it yields a number for the snapshot and no
// positions in the display.
void FindBar::Count()
{
    const std::shared_ptr<Matcher> matcher = CompiledMatcher();
    if (!matcher)
        return;
    const DisplayLayout& layout = data_.ReceiveLayout();
    auto bytes = std::make_shared<const ByteSnapshot>(layout.Bytes().Snapshot(0, layout.Bytes().Size()));
    // Atomic because the progress callback reads it while the work still adds to it. Relaxed order
    // is enough, as no other data depends on the count.
    auto counted = std::make_shared<std::atomic<std::uint64_t>>(0);
    const std::uint64_t total = bytes->Size();
    const auto work = [bytes, matcher, counted](const std::atomic<bool>& stop,
                                                const BackgroundTask::Progress& progress) {
        ForEachMatch(*bytes, *matcher, 0, bytes->Size(), SearchControl{&stop, progress}, [&](const ByteMatch&) {
            counted->fetch_add(1, std::memory_order_relaxed);
            return true;
        });
    };
    Status->setText(QStringLiteral("counting..."));
    count_.Start(
        work,
        [this, counted, total](std::uint64_t done) {
            Status->setText(
                QStringLiteral("counting... %1, %2 so far").arg(Percent(done, total)).arg(counted->load()));
        },
        [this, counted](const BackgroundTask::End& end) {
            UpdateButtons();
            // After a stop this is the number of matches met up to then, so it is still shown.
            const std::uint64_t n = counted->load();
            if (end.stopped)
                Status->setText(QStringLiteral("count stopped: %1 so far").arg(n));
            else
                Status->setText(n == 1 ? QStringLiteral("1 match") : QStringLiteral("%1 matches").arg(n));
            emit SearchEnded();
        });
    UpdateButtons();
}

// Stops both tasks, since a find and a count may be running side by side.
void FindBar::StopSearches()
{
    search_.Stop();
    count_.Stop();
}

// True means the key is used up. Esc works in two stages: while something runs it only stops that,
// and the bar stays open; pressed again when all is quiet, it hides the bar.
bool FindBar::HandleKey(const QKeyEvent& event)
{
    const bool shift = event.modifiers() & Qt::ShiftModifier;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3:
        Find(shift ? Direction::Backward : Direction::Forward);
        return true;
    case Qt::Key_Escape:
        if (Searching())
            StopSearches();
        else
            hide();
        return true;
    default:
        return false;
    }
}

void FindBar::keyPressEvent(QKeyEvent* event)
{
    if (!HandleKey(*event))
        QFrame::keyPressEvent(event);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event)
{
    // The pattern field would take Enter and Esc for itself.
    if (watched == PatternField && event->type() == QEvent::KeyPress && HandleKey(*static_cast<QKeyEvent*>(event)))
        return true;
    // Keys that HandleKey turns down go on to the field, so ordinary typing works.
    return QFrame::eventFilter(watched, event);
}
