/*
 * Checks the box in which a note is written, from its place in the area to what it leaves in the
 * store. The fixture opens boxes over a shared window with a temporary settings file and note
 * store, and drives them by simulated keys and mouse. A draft carries the target, range and quote
 * into the box; saving writes them with the trimmed text, while Escape or a second draft drops the
 * text. A closed box is deleted later, so tests that need it gone send the deferred deletions
 * themselves. Application-wide appearance and layout direction are set back at the end of the
 * tests that change them.
 */
#include "reader/NoteBox.h"
#include "state/AnnotationStore.h"
#include "settings/Defaults.h"
#include "state/AppAppearance.h"
#include "support/widgets/Readability.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const AnnotationTarget noteTarget{QStringLiteral("unit"), 7};
const QString quote = QStringLiteral("الصلاة واجبة");

// Builds a draft for a new note, as no existing id is set; a test that edits a note sets the id
// itself. The range is a start and a length, and its 12 matches the length of the quote.
NoteDraft newDraft(QString text = {})
{
    NoteDraft draft;
    draft.target = noteTarget;
    draft.passageID = 3;
    draft.place = TextPlace{QStringLiteral("quenor"), 1, 12};
    draft.range = TextRange{4, 12};
    draft.quote = quote;
    draft.text = std::move(text);
    return draft;
}

class NoteBoxTest : public ::testing::Test {
protected:
    // The order of the members matters: the settings and the store take their paths from the
    // directory, so it comes first. Destruction runs backwards, so the area and the boxes in it go
    // before the store and the settings they use, and the directory goes last.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    AnnotationStore notes{dir.filePath(QStringLiteral("Notes.store"))};
    QWidget area;

    NoteBoxTest()
    {
        area.resize(800, 600);
        area.show();
        area.activateWindow();
        // Keyboard focus needs an active window; without this wait the focus checks would depend
        // on timing. EXPECT is used because ASSERT returns from its function, which a constructor
        // does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&area));
    }

    // The box becomes a child of the area, which owns it; the returned pointer is only good until
    // the box closes and is deleted. Without a store of its own, a test writes to the fixture's.
    NoteBox* open(const NoteDraft& draft, AnnotationStore* store = nullptr)
    {
        return NoteBox::open(draft, store ? *store : notes, defaults, QStringLiteral("Amiri"), &area);
    }

    // Replaces the text through real key events, so that the box reacts as it does to a user. Line
    // breaks are sent as Return between the pieces: three spaces, a break and two spaces become 3
    // keys, Return and 2 keys. An empty text gives one empty piece, so only the clearing takes
    // place.
    static void type(NoteBox* box, const QString& text)
    {
        box->editor()->selectAll();
        QTest::keyClick(box->editor(), Qt::Key_Delete);
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(box->editor(), Qt::Key_Return);
            QTest::keyClicks(box->editor(), lines[i]);
        }
    }

    static void ctrlReturn(NoteBox* box)
    {
        QTest::keyClick(box->editor(), Qt::Key_Return, Qt::ControlModifier);
    }

    // Puts a note straight into the store, without a box. It returns the id of the first note,
    // which is the new one only if the store was empty before.
    QUuid storedNote(const QString& text)
    {
        EXPECT_TRUE(notes.addNote(noteTarget, 3, {4, 12}, quote, text, {}));
        return notes.all().first().uuid;
    }
};

} // namespace

TEST(NoteBoxPlace, StaysInsideTheAreaWhateverIsStored)
{
    const QSizeF size{340, 270};
    struct Case {
        const char* name;
        QSizeF area;
        qreal x, y;
        QPointF drag;
        QPointF topLeft;
    };
    // x counts from the left and y from the bottom, so the default top is 600 - 20 - 270 = 310. A
    // drag is in screen direction: -40 lifts the box to 270. The box keeps 8 from the edges, so x
    // ends at 800 - 340 - 8 = 452; 2000 and 1000 both give 452, and 300 is used as it is. If the
    // area is too small, the left and bottom margins win and the top goes to -78.
    const QList<Case> cases{
        {"the default place", {800, 600}, 20, 20, {}, {20, 310}},
        {"a drag in progress", {800, 600}, 20, 20, {30, -40}, {50, 270}},
        {"dragged far past the right edge", {800, 600}, 2000, 20, {}, {452, 310}},
        {"dragged back less than the excess", {800, 600}, 2000 - 1000, 20, {}, {452, 310}},
        {"dragged back past the excess", {800, 600}, 2000 - 1700, 20, {}, {300, 310}},
        {"below the bottom and left", {800, 600}, -50, -50, {}, {8, 322}},
        {"an area smaller than the box", {300, 200}, 20, 20, {}, {8, 200 - 8 - 270}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The size comes back unchanged in every case, also where the box does not fit: it is
        // moved, never shrunk.
        const QRectF rect = noteBoxRect(c.area.width(), c.area.height(), c.x, c.y, c.drag, size);
        EXPECT_EQ(rect.topLeft(), c.topLeft);
        EXPECT_EQ(rect.size(), size);
    }
}

TEST_F(NoteBoxTest, TheBoxFollowsAnAppearanceChangeWhileShown)
{
    for (const auto& [from, to] : appearanceSwitches()) {
        SCOPED_TRACE((AppAppearances::rawValue(from) + QStringLiteral(" to ") + AppAppearances::rawValue(to)).toStdString());
        // The expected colours come from a box opened in the new appearance. A second box is then
        // opened in the old one and switched while shown; it must end with the same colours.
        AppAppearances::apply(to);
        QCoreApplication::processEvents();
        NoteBox* fresh = open(newDraft());
        // Colours are copied out as values, because opening the next box replaces this one.
        const QColor freshFill = fresh->editor()->palette().color(QPalette::Base);
        const QColor freshRed = fresh->errorLine()->palette().color(QPalette::WindowText);
        AppAppearances::apply(from);
        QCoreApplication::processEvents();
        NoteBox* box = open(newDraft());
        AppAppearances::apply(to);
        QCoreApplication::processEvents();
        EXPECT_EQ(box->editor()->palette().color(QPalette::Base), freshFill);
        EXPECT_EQ(box->errorLine()->palette().color(QPalette::WindowText), freshRed);
        EXPECT_GE(fieldContrast(box->editor()).text, 4.5);
        // The line must have text and be visible before its contrast is measured, as a new box has
        // no error to show.
        box->errorLine()->setText(QStringLiteral("The note could not be saved."));
        box->errorLine()->show();
        QCoreApplication::processEvents();
        EXPECT_GE(inkContrast(box->errorLine()), 4.5);
    }
    // The appearance belongs to the whole application, so it is put back for the tests that
    // follow.
    AppAppearances::apply(AppAppearance::system);
}

TEST_F(NoteBoxTest, SavesTheTrimmedNewNote)
{
    NoteBox* box = open(newDraft());
    EXPECT_EQ(box->objectName(), QStringLiteral("noteBox"));
    // The default place in an area 800 by 600: 20 from the left, and 600 - 310 - 270 = 20 from the
    // bottom.
    EXPECT_EQ(box->geometry(), QRect(20, 310, 340, 270));
    EXPECT_EQ(box->deleteButton(), nullptr);
    EXPECT_TRUE(box->editor()->hasFocus());
    EXPECT_EQ(box->saveButton()->toolTip(), QStringLiteral("Save (Ctrl+Return)"));
    // Attached before any typing, so that the count also covers the attempts to save a blank note.
    QSignalSpy closed(box, &NoteBox::closed);

    // Whitespace and line breaks alone count as blank. The shortcut is tried besides the button,
    // since a disabled button does not by itself stop a key from saving.
    for (const QString& blank : {QString(), QStringLiteral("   \n  ")}) {
        type(box, blank);
        EXPECT_FALSE(box->saveButton()->isEnabled());
        ctrlReturn(box);
        EXPECT_TRUE(notes.all().isEmpty());
        EXPECT_EQ(closed.size(), 0);
    }

    type(box, QStringLiteral("  words "));
    QTest::keyClick(box->editor(), Qt::Key_Return);
    EXPECT_EQ(box->editor()->toPlainText(), QStringLiteral("  words \n")) << "a plain Return is a line break";
    EXPECT_TRUE(box->saveButton()->isEnabled());
    // Trimming takes place on saving and not in the editor: the text still has its spaces and its
    // break just before, while the store receives the bare word.
    ctrlReturn(box);
    ASSERT_EQ(notes.all().size(), 1);
    const Annotation& saved = notes.all().first();
    EXPECT_EQ(saved.text, QStringLiteral("words"));
    EXPECT_EQ(saved.range(), TextRange({4, 12}));
    EXPECT_EQ(saved.quote, quote);
    EXPECT_EQ(saved.target(), noteTarget);
    EXPECT_EQ(saved.sourceID, QStringLiteral("quenor"));
    EXPECT_EQ(closed.size(), 1);
}

TEST_F(NoteBoxTest, EditsAndDeletesAnExistingNote)
{
    const QUuid id = storedNote(QStringLiteral("old"));
    NoteDraft draft = newDraft(QStringLiteral("old"));
    // The id turns the draft into an edit: the box offers deletion, and saving changes the stored
    // note instead of adding a second one.
    draft.existing = id;
    NoteBox* box = open(draft);
    ASSERT_NE(box->deleteButton(), nullptr);
    EXPECT_EQ(box->editor()->toPlainText(), QStringLiteral("old"));

    type(box, QStringLiteral("new text "));
    QTest::mouseClick(box->saveButton(), Qt::LeftButton);
    ASSERT_EQ(notes.all().size(), 1);
    EXPECT_EQ(notes.all().first().text, QStringLiteral("new text"));

    // The draft still holds the old text, but it is typed over before anything is checked. The id
    // is what leads to the stored note.
    box = open(draft);
    type(box, QStringLiteral(" "));
    EXPECT_FALSE(box->saveButton()->isEnabled()) << "emptying a note does not delete it";
    QTest::mouseClick(box->deleteButton(), Qt::LeftButton);
    EXPECT_TRUE(notes.all().isEmpty());
}

TEST_F(NoteBoxTest, EscapeClosesWithoutSaving)
{
    NoteBox* box = open(newDraft());
    // Set back to null by Qt when the box is destroyed, so it can be tested after the deletion,
    // when the plain pointer can no longer be used.
    QPointer<NoteBox> guard(box);
    QSignalSpy closed(box, &NoteBox::closed);
    type(box, QStringLiteral("unsaved"));
    QTest::keyClick(box->editor(), Qt::Key_Escape);
    EXPECT_EQ(closed.size(), 1);
    EXPECT_TRUE(notes.all().isEmpty());
    // The closed signal comes at once but the deletion is only posted. Sending the deferred
    // deletions here replaces the return to the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

// The area as the reader lays it out: a note card that takes the focus by Tab
// alone, the text the note is written from and a pane beside it.
TEST_F(NoteBoxTest, EscapeClosesTheBoxFromAnywhereInTheAreaAndTheFocusGoesBackToTheText)
{
    struct Case {
        const char* focusOnEscape;
        const char* focusAfter;
    };
    // Escape in the box's editor gives the focus back to the text; pressed in another widget of
    // the area it closes the box as well, but the focus stays where it was.
    const Case cases[] = {
        {"noteEditor", "matn"},
        {"matn", "matn"},
        {"pane", "pane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focusOnEscape);
        // These widgets live on the stack as children of the area. They are destroyed at the end
        // of each pass and leave the area before it is destroyed itself.
        QWidget card(&area);
        card.setObjectName(QStringLiteral("card"));
        // The card is created before the text and accepts focus by Tab, so it is a candidate if
        // closing the box merely passes the focus along the chain.
        card.setFocusPolicy(Qt::TabFocus);
        QTextEdit matn(&area);
        matn.setObjectName(QStringLiteral("matn"));
        matn.setReadOnly(true);
        QTextEdit pane(&area);
        pane.setObjectName(QStringLiteral("pane"));
        pane.setReadOnly(true);
        pane.move(0, 300);
        for (QWidget* widget : std::initializer_list<QWidget*>{&card, &matn, &pane})
            widget->show();
        // The text has the focus before the box opens and takes it, as when a note is started from
        // selected words.
        matn.setFocus(Qt::MouseFocusReason);

        NoteBox* box = open(newDraft());
        QSignalSpy closed(box, &NoteBox::closed);
        ASSERT_TRUE(box->editor()->hasFocus());
        // Looked up by name because the editor exists only once the box is open, while the other
        // two are locals.
        auto* target = area.findChild<QWidget*>(QString::fromLatin1(c.focusOnEscape));
        ASSERT_NE(target, nullptr);
        target->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

        EXPECT_EQ(closed.size(), 1);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focusAfter));
        // The box of this pass must be gone before the next one, or the search by name could find
        // its editor instead of the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(NoteBoxTest, AFailedSaveKeepsTheBoxItsTextAndSaysWhy)
{
    // A file where the notes folder should be: the store cannot open, nor set aside, its file.
    const QString blocker = dir.filePath(QStringLiteral("NotAFolder"));
    ASSERT_TRUE(QFile(blocker).open(QIODevice::WriteOnly));
    // The path runs through a plain file as if it were a folder, so opening the store fails
    // whatever the permissions are.
    AnnotationStore broken(blocker + QStringLiteral("/Notes.store"));
    NoteBox* box = open(newDraft(), &broken);
    QSignalSpy closed(box, &NoteBox::closed);
    type(box, QStringLiteral("keep me"));
    ctrlReturn(box);
    EXPECT_EQ(closed.size(), 0);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->editor()->toPlainText(), QStringLiteral("keep me"));
    EXPECT_FALSE(box->errorLine()->isHidden());
    EXPECT_FALSE(box->errorLine()->text().isEmpty());
    // The box shows the store's own message, so the reason for the failure reaches the user
    // unchanged.
    EXPECT_EQ(box->errorLine()->text(), broken.error());
}

TEST_F(NoteBoxTest, TheHeaderDragsTheBoxAndTheStoredPlaceFollowsALongDragOnly)
{
    NoteBox* box = open(newDraft());
    QWidget* header = box->header();
    EXPECT_EQ(header->toolTip(), QStringLiteral("Drag to move"));
    EXPECT_EQ(header->cursor().shape(), Qt::OpenHandCursor);
    const QPoint start(40, 10);

    // A move of 6 pixels is too short to count as a drag: nothing is stored and the box stands at
    // its default place after the release.
    QTest::mousePress(header, Qt::LeftButton, {}, start);
    QTest::mouseMove(header, start + QPoint(6, 0));
    QTest::mouseRelease(header, Qt::LeftButton, {}, start + QPoint(6, 0));
    EXPECT_FALSE(defaults.contains(QStringLiteral("noteBoxX")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("noteBoxY")));
    EXPECT_EQ(box->pos(), QPoint(20, 310));

    // The box moves by (30, -12) from (20, 310) to (50, 298) while the button is still down; the
    // place is stored on release.
    QTest::mousePress(header, Qt::LeftButton, {}, start);
    QTest::mouseMove(header, start + QPoint(30, -12));
    EXPECT_EQ(box->pos(), QPoint(50, 298)) << "follows the drag";
    // The header moved with the box: the release point is in its new place.
    QTest::mouseRelease(header, Qt::LeftButton, {}, start);
    EXPECT_EQ(defaults.value(QStringLiteral("noteBoxX")).toDouble(), 50.0);
    // The height is stored from the bottom edge: 600 - 298 - 270 = 32, the default 20 plus the 12
    // that the box was lifted.
    EXPECT_EQ(defaults.value(QStringLiteral("noteBoxY")).toDouble(), 32.0);
    EXPECT_EQ(box->pos(), QPoint(50, 298));

    // The place is kept for the next box.
    NoteBox* next = open(newDraft());
    EXPECT_EQ(next->pos(), QPoint(50, 298));
}

TEST_F(NoteBoxTest, ASecondDraftReplacesTheBoxAndItsText)
{
    // Held in a QPointer, since opening the second box removes this one and the test must be able
    // to see that.
    QPointer<NoteBox> first = open(newDraft());
    type(first, QStringLiteral("dropped"));
    NoteBox* second = open(newDraft(QStringLiteral("second")));
    // Without this the replaced box could still be among the children of the area when they are
    // listed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(area.findChildren<NoteBox*>(), QList<NoteBox*>{second});
    EXPECT_EQ(second->editor()->toPlainText(), QStringLiteral("second"));
    EXPECT_TRUE(notes.all().isEmpty());
}

// Opened for words on screen, the box stands just below them, or just above
// where there is no room below, inside the area and clear of the words.
TEST_F(NoteBoxTest, OpensBesideItsWordsInsideTheArea)
{
    // The same margin of 8 that a box without words keeps. The area is 800 by 600, so a box must
    // lie within 8 to 791 across and 8 to 591 down.
    const QRect inside = area.rect().adjusted(8, 8, -8, -8);
    // Words at y 100, 20 high, leave room below: the box starts at 124 and ends at 393. At y 500
    // it would have to start at 524 and run past the area, so it goes above and ends at 495. The
    // others test words close to an edge, words as wide as the area and words near the middle.
    const QList<QRect> anchors{
        {300, 100, 120, 20}, {300, 500, 120, 20}, {2, 40, 60, 20},   {700, 300, 95, 24},
        {10, 560, 780, 30},  {0, 0, 800, 40},     {350, 250, 80, 20}, {100, 200, 600, 90},
    };
    for (const QRect& words : anchors) {
        SCOPED_TRACE(testing::Message() << words.x() << "," << words.y() << " " << words.width() << "x"
                                        << words.height());
        NoteBox* box = NoteBox::open(newDraft(), notes, defaults, QStringLiteral("Amiri"), &area, words);
        const QRect placed = box->geometry();
        EXPECT_TRUE(inside.contains(placed));
        EXPECT_FALSE(placed.intersects(words));
        // The bottom of a QRect is its last row, hence the extra 1: words ending at row 119 and a
        // box starting at 124 leave rows 120 to 123, a gap of 4.
        const int gap = placed.top() > words.bottom() ? placed.top() - words.bottom() - 1
                                                      : words.top() - placed.bottom() - 1;
        EXPECT_EQ(gap, 4) << "next to the words";
        // Words at the edge do not allow the box to line up with them and keep its margin too, so
        // sharing a single column is enough.
        EXPECT_TRUE(placed.left() <= words.right() && placed.right() >= words.left()) << "over or under them";
    }
    EXPECT_FALSE(defaults.contains(QStringLiteral("noteBoxX")));
}

// A drag moves the box from its words, for this note only.
TEST_F(NoteBoxTest, DraggingABoxByItsWordsMovesThatBoxAlone)
{
    const QRect words(300, 100, 120, 20);
    NoteBox* box = NoteBox::open(newDraft(), notes, defaults, QStringLiteral("Amiri"), &area, words);
    const QPoint placed = box->pos();
    const QPoint start(40, 10);
    QTest::mousePress(box->header(), Qt::LeftButton, {}, start);
    QTest::mouseMove(box->header(), start + QPoint(30, 40));
    // The header has moved along with the box, so the same local point is now 30 further right and
    // 40 lower in the area.
    QTest::mouseRelease(box->header(), Qt::LeftButton, {}, start);
    EXPECT_EQ(box->pos(), placed + QPoint(30, 40));
    // A place beside words depends on those words, so it is not kept as the general place. A box
    // opened later for the same words starts beside them again.
    EXPECT_FALSE(defaults.contains(QStringLiteral("noteBoxX")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("noteBoxY")));
    NoteBox* next = NoteBox::open(newDraft(), notes, defaults, QStringLiteral("Amiri"), &area, words);
    EXPECT_EQ(next->pos(), placed);
}

// The line under the header is a faint separator in either appearance, also
// after the appearance changed under an open box.
TEST_F(NoteBoxTest, TheHeaderDividerIsFaint)
{
    NoteBox* box = open(newDraft());
    const QWidget* divider = box->findChild<QWidget*>(QStringLiteral("noteBoxDivider"));
    ASSERT_NE(divider, nullptr);
    for (const QPalette& palette : {AppAppearances::lightPalette(), AppAppearances::darkPalette()}) {
        // Set under the open box, so both passes check that the divider takes its colour from the
        // new palette rather than keeping the one it was created with.
        QApplication::setPalette(palette);
        QCoreApplication::processEvents();
        const QImage drawn = box->grab().toImage();
        // The grabbed picture is in device pixels while widget positions are not. Points are
        // scaled by the ratio: at 2, a point at (170, 30) is read at (340, 60).
        const qreal ratio = drawn.devicePixelRatio();
        const QPoint middle = divider->mapTo(box, divider->rect().center());
        const QColor line = drawn.pixelColor(middle * ratio);
        // Taken 4 below the line, on the plain background, to compare the line with what surrounds
        // it.
        const QColor paper = drawn.pixelColor((middle + QPoint(0, 4)) * ratio);
        // Lightness runs from 0 to 255. A difference of 5 or less would be hardly visible, and 70
        // or more would be too strong for a separator.
        const int contrast = qAbs(line.lightness() - paper.lightness());
        EXPECT_GT(contrast, 5) << "drawn";
        EXPECT_LT(contrast, 70) << "faint, not the text colour";
    }
    QApplication::setPalette(AppAppearances::lightPalette());
}

// The note's own words stand by their script, whatever the interface: an
// Arabic note at the right, an English one at the left; an empty box waits at
// the interface's leading side.
TEST_F(NoteBoxTest, TheEditorAlignsEachParagraphByItsScript)
{
    for (const Qt::LayoutDirection interface : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(interface == Qt::RightToLeft ? "arabic interface" : "english interface");
        // Set before the box is opened, so that its editor is created with the direction under
        // test.
        QGuiApplication::setLayoutDirection(interface);
        NoteBox* box = open(newDraft());
        QTextEdit* editor = box->editor();
        const int middle = editor->viewport()->width() / 2;
        // Without text there is no script to go by, so the cursor shows the side: right of the
        // middle in a right-to-left interface, left of it otherwise.
        EXPECT_EQ(editor->cursorRect().center().x() > middle, interface == Qt::RightToLeft) << "empty";

        // Arabic letters cannot be typed by key name: the text is put in as a paste would.
        editor->setPlainText(QStringLiteral("حاشية قصيرة\nA short gloss"));
        const QTextBlock arabic = editor->document()->firstBlock();
        const QTextBlock english = arabic.next();
        // Both lines are short enough to fit in half the width, so each must lie wholly on its own
        // side. The expectation is the same in both passes, which shows that the interface
        // direction has no influence on written text.
        EXPECT_GT(arabic.layout()->lineAt(0).naturalTextRect().left(), middle);
        EXPECT_LT(english.layout()->lineAt(0).naturalTextRect().right(), middle);
        box->close();
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}
