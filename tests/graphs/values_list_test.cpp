// The values table kept in step with the graphs, and the notes typed into it.

#include <QScrollBar>
#include <QTest>

#include "graph_window_fixture.h"
#include "graphs/graph_designs.h"

namespace tavrix::test {
namespace {

class ValuesList : public GraphWindowFixture {
  protected:
    void SetUp() override {
        GraphWindowFixture::SetUp();
        w->SwitchTimeGraph(true);
        // Element 0 is the movement before the first repetition; the last one is in progress.
        Publish({12.0f, 15.0f, 33.5f, 25.0f, 40.0f, 44.0f});
        ASSERT_EQ(w->RowCount(), 4);
    }

    ValuesTableView& Table() const { return *w->ValuesTable(); }
    QPoint CellCentre(int column, int row) const { return Table().CellRect(row, column).center(); }
    void Click(int column, int row, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(Table().viewport(), button, {}, CellCentre(column, row));
    }
    void DoubleClick(QPoint where) {
        QTest::mouseDClick(Table().viewport(), Qt::LeftButton, {}, where);
    }
    // The note column as shown.
    QString NoteShown(int row) const {
        const QAbstractItemModel& model = *Table().model();
        return model.data(model.index(row, kValueListColumns - 1)).toString();
    }
};

TEST_F(ValuesList, AClickInTheFirstColumnMovesEveryColumnAndTheCursors) {
    Click(0, 1);
    EXPECT_EQ(SelectedRows(), All(1));
    EXPECT_EQ(w->Grafico()[1]->cursorX(1), 2);  // the second row is repetition 2, at x = 2
    const kit::Graph& time = *w->Grafico()[0];
    EXPECT_FLOAT_EQ(static_cast<float>(time.cursorX(1)), 33.5f);  // start of repetition 2
    EXPECT_FLOAT_EQ(static_cast<float>(time.cursorX(2)), 25.0f);  // start of the next one

    // The last row: Cursor_2 goes to the repetition still in progress.
    Click(0, 3);
    EXPECT_EQ(SelectedRows(), All(3));
    EXPECT_FLOAT_EQ(static_cast<float>(time.cursorX(1)), 40.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(time.cursorX(2)), 44.0f);
}

TEST_F(ValuesList, AnotherColumnShowsTheFirstColumnsRowAgain) {
    Click(0, 2);
    Click(5, 0);  // a row not selected in column 0: back to it
    EXPECT_EQ(SelectedRows()[5], 2);
    Click(5, 2);  // the row column 0 has: stays
    EXPECT_EQ(SelectedRows()[5], 2);
    EXPECT_EQ(SelectedRows(), All(2));

    // A key there leaves the row too, and the graphs with it.
    const double cursor = w->Grafico()[0]->cursorX(1);
    QTest::keyClick(&Table(), Qt::Key_Down);
    EXPECT_EQ(SelectedRows(), All(2));
    EXPECT_EQ(w->Grafico()[0]->cursorX(1), cursor);
}

TEST_F(ValuesList, TheDownArrowInTheFirstColumnMovesEverything) {
    Click(0, 0);
    Table().setFocus();
    QTest::keyClick(&Table(), Qt::Key_Down);
    EXPECT_EQ(SelectedRows(), All(1));
    EXPECT_FLOAT_EQ(static_cast<float>(w->Grafico()[0]->cursorX(1)), 33.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(w->Grafico()[0]->cursorX(2)), 25.0f);
}

TEST_F(ValuesList, ARightButtonPressDoesNotAlign) {
    Click(0, 1);
    Click(3, 0, Qt::RightButton);
    // Nothing moved, not even the column pressed.
    EXPECT_EQ(SelectedRows(), All(1));
    Click(0, 3, Qt::RightButton);
    EXPECT_EQ(SelectedRows(), All(1));
    EXPECT_EQ(w->Grafico()[1]->cursorX(1), 2);  // still on repetition 2
}

// One table, one scroll bar: the columns scroll together, a row at a time.
TEST_F(ValuesList, ScrollingMovesEveryColumnAndAClickInTheFirstStillAligns) {
    w->AcquisitionDataReset();
    Publish(std::vector<float>(80, 1.0f));
    ASSERT_EQ(w->RowCount(), 78);
    Click(0, Table().TopRow() + 1);
    const int top = Table().TopRow();
    ASSERT_GT(top, 0);  // the last row was scrolled into view on publication
    // Whole rows from the top, the last one whole too.
    QApplication::processEvents();
    EXPECT_EQ(Table().CellRect(top, 0).top(), 0);
    EXPECT_LE(Table().CellRect(77, 0).bottom(), Table().viewport()->height() - 1);

    Table().verticalScrollBar()->setValue(0);
    EXPECT_EQ(Table().TopRow(), 0);
    for (int c = 0; c < kValueListColumns; ++c)
        EXPECT_EQ(Table().CellRect(0, c).top(), 0) << "column " << c;

    const int row = Table().TopRow() + 2;
    Click(0, row);
    EXPECT_EQ(SelectedRows(), All(row));
    EXPECT_EQ(w->Grafico()[1]->cursorX(1), row + 1);  // the row's repetition number
}

TEST_F(ValuesList, TheTimeWindowFollowsTheRecordAboveTheSelectedRow) {
    struct Case {
        int row;
        double minimum, maximum;
    };
    const Case cases[] = {
        {0, 11.0, 21.0},  // the record above starts at 12.0 s, before 20 s
        {1, 14.0, 24.0},  // 15.0 s
        {2, 24.5, 34.5},  // 33.5 s, after 30 s
        {3, 20.0, 30.0},  // 25 s, inside: stays
    };
    kit::Graph& time = *w->Grafico()[0];
    for (const Case& c : cases) {
        time.setAxisRange(kTimeAxis, 20, 30);
        Click(0, c.row);
        EXPECT_DOUBLE_EQ(time.axisMinimum(kTimeAxis), c.minimum) << "row " << c.row;
        EXPECT_DOUBLE_EQ(time.axisMaximum(kTimeAxis), c.maximum) << "row " << c.row;
    }
}

TEST_F(ValuesList, TheRepetitionCursorSelectsARowAndLeavesTheTimeGraph) {
    kit::Graph& reps = *w->Grafico()[1];
    reps.setAxisRange(1, 0.5, 10.5);
    Click(0, 0);
    const double cursor1 = w->Grafico()[0]->cursorX(1), cursor2 = w->Grafico()[0]->cursorX(2);
    DragOnGraph(reps, 1.0, 3.0);  // from repetition 1 to repetition 3, the third row
    EXPECT_EQ(Table().CurrentRow(), 2);
    EXPECT_EQ(SelectedRows(), All(2));
    // The time graph follows at the next click in the first column.
    EXPECT_EQ(w->Grafico()[0]->cursorX(1), cursor1);
    EXPECT_EQ(w->Grafico()[0]->cursorX(2), cursor2);
    DragOnGraph(reps, 3.0, 9.0);  // beyond the last row: the last row
    EXPECT_EQ(Table().CurrentRow(), 3);
}

TEST_F(ValuesList, ADoubleClickInTheFirstColumnTakesANote) {
    prompts.inputAnswers = {QString::fromLatin1("felt heavy \xE8"), std::nullopt, QString()};
    DoubleClick(CellCentre(0, 1));
    ASSERT_EQ(prompts.inputPrompts.size(), 1u);
    EXPECT_EQ(prompts.inputPrompts[0], "Insert text");
    EXPECT_EQ(state.Repetitions[2].Note, "felt heavy \xE8");  // 8-bit text
    EXPECT_EQ(NoteShown(1), QString::fromLatin1("felt heavy \xE8"));
    EXPECT_EQ(w->ValueRows()[1][14], "felt heavy \xE8");

    // A cancel keeps the note as it was.
    DoubleClick(CellCentre(0, 1));
    EXPECT_EQ(state.Repetitions[2].Note, "felt heavy \xE8");
    EXPECT_EQ(NoteShown(1), QString::fromLatin1("felt heavy \xE8"));

    // An empty answer clears it.
    DoubleClick(CellCentre(0, 1));
    EXPECT_EQ(state.Repetitions[2].Note, "");
    EXPECT_EQ(NoteShown(1), "");
    EXPECT_EQ(prompts.inputPrompts.size(), 3u);
}

TEST_F(ValuesList, ANoteForTheFirstRowBelongsToRepetitionOne) {
    prompts.inputAnswers = {QString("warm-up")};
    DoubleClick(CellCentre(0, 0));
    EXPECT_EQ(state.Repetitions[1].Note, "warm-up");
    EXPECT_EQ(state.Repetitions[0].Note, "");
    EXPECT_EQ(w->ValueRows()[0][14], "warm-up");
}

// The box is modal, but the board's data still arrive: a repetition finishing while the coach
// types selects the newest row, and the note must still go where the coach clicked.
TEST_F(ValuesList, ANoteGoesToTheRowClickedWhateverHappensWhileItIsTyped) {
    prompts.inputAnswers = {QString("bar slowed")};
    prompts.whileInputOpen = [this] {
        for (int k = 5; k <= 7; ++k) {
            std::vector<RepetitionRecord> repetitions = state.Repetitions;
            repetitions.emplace_back();
            repetitions.back().StartTime = 40.0f + static_cast<float>(k);
            session.LoadRepetitions(std::move(repetitions));
            FinishedRepetition f;
            f.number = k;
            f.columns = ValueRowOf(k, state.Repetitions[static_cast<std::size_t>(k)], locale);
            w->RepetitionFinished(f);
        }
    };
    DoubleClick(CellCentre(0, 1));
    ASSERT_EQ(w->RowCount(), 7);
    EXPECT_EQ(Table().CurrentRow(), 6);  // the newest row is shown
    EXPECT_EQ(state.Repetitions[2].Note, "bar slowed");
    EXPECT_EQ(w->ValueRows()[1][14], "bar slowed");
    for (int r : {0, 2, 3, 4, 5, 6})
        EXPECT_EQ(w->ValueRows()[static_cast<std::size_t>(r)][14], "") << r;

    // Emptied while the box was open (a new acquisition): the note belongs to no row now.
    prompts.inputAnswers = {QString("lost")};
    prompts.whileInputOpen = [this] {
        w->AcquisitionDataReset();
        Publish({1.0f, 2.0f, 3.0f, 4.0f});
    };
    DoubleClick(CellCentre(0, 1));
    for (const RepetitionRecord& rep : state.Repetitions)
        EXPECT_EQ(rep.Note, "");
    for (const ValueRow& row : w->ValueRows())
        EXPECT_EQ(row[14], "");
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(ValuesList, ANoteTheFilesCannotHoldIsRefusedWithAMessage) {
    prompts.inputAnswers = {QString::fromLatin1("ok è")};
    DoubleClick(CellCentre(0, 2));
    for (const QString& typed :
         {QString::fromUtf8("knee → pain"), QString::fromUtf8("Łukasz"), QString::fromUtf8("💪")}) {
        SCOPED_TRACE(typed.toStdString());
        prompts.messages.clear();
        prompts.inputAnswers = {typed};
        DoubleClick(CellCentre(0, 2));
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_TRUE(prompts.messages[0].text.contains(typed));
        EXPECT_TRUE(prompts.messages[0].text.contains("Latin-1"));
        EXPECT_EQ(state.Repetitions[3].Note, "ok è");  // as it was
        EXPECT_EQ(NoteShown(2), QString::fromLatin1("ok è"));
    }
}

TEST_F(ValuesList, NoInputBoxOutsideTheFirstColumnOrBelowItsRows) {
    prompts.inputAnswers = {QString("never asked")};
    DoubleClick(CellCentre(3, 1));
    EXPECT_TRUE(prompts.inputPrompts.empty());

    const QRect last = Table().CellRect(3, 0);
    DoubleClick(last.center() + QPoint(0, 3 * last.height()));  // below the last row
    EXPECT_TRUE(prompts.inputPrompts.empty());

    w->AcquisitionDataReset();
    DoubleClick(QPoint(10, 10));  // an empty list: no row to write to
    EXPECT_TRUE(prompts.inputPrompts.empty());
}

}  // namespace
}  // namespace tavrix::test
