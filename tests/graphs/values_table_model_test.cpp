// The values table's model: rows read from the records published, one insertion for a replay, a
// reset, notes, all under Qt's own model checker.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "files/text_locale.h"
#include "graphs/values_table_model.h"

namespace tavrix::test {
namespace {

class ValuesTableModelTest : public ::testing::Test {
  protected:
    // Records 1..n as the analysis leaves them, the last one in progress, and their rows.
    void Records(int n) {
        repetitions.assign(static_cast<std::size_t>(n) + 2, RepetitionRecord{});
        for (int k = 1; k <= n; ++k) {
            RepetitionRecord& r = repetitions[static_cast<std::size_t>(k)];
            r.StartTime = 2.5f * static_cast<float>(k);
            r.ConcAvgSpeed = 480.4f + static_cast<float>(k);
            r.EccShift = -501.6f;
            rows.push_back(ValueRowOf(k, r, locale));
        }
    }
    std::string Cell(int row, int column) const {
        return model.data(model.index(row, column)).toString().toLatin1().toStdString();
    }
    std::vector<ValueRow> Shown() const {
        std::vector<ValueRow> shown(static_cast<std::size_t>(model.rowCount()));
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                shown[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = Cell(r, c);
        return shown;
    }

    TextLocale locale = TextLocale::C();
    std::vector<RepetitionRecord> repetitions;
    std::vector<ValueRow> rows;
    // As the session keeps a note: in the record of its repetition, if there is one.
    ValuesTableModel model{repetitions, locale, [this](std::int32_t k, const std::string& note) {
                               if (k >= 0 && static_cast<std::size_t>(k) < repetitions.size())
                                   repetitions[static_cast<std::size_t>(k)].Note = note;
                           }};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QSignalSpy inserted{&model, &QAbstractItemModel::rowsInserted};
};

TEST_F(ValuesTableModelTest, ARowForEveryRepetitionPublishedWithItsTexts) {
    Records(3);
    EXPECT_EQ(model.columnCount(), 15);
    for (std::size_t k = 0; k < rows.size(); ++k)
        model.Append();
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(inserted.size(), 3);
    EXPECT_EQ(model.Rows(), rows);
    EXPECT_EQ(Shown(), rows);
    EXPECT_EQ(Cell(1, 0), "2");
    EXPECT_EQ(Cell(1, 9), "-502");
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QString::fromLatin1("N\xB0Rep"));
    EXPECT_EQ(model.headerData(14, Qt::Horizontal).toString(), "NOTE");
    EXPECT_FALSE(model.flags(model.index(0, 14)) & Qt::ItemIsEditable);
}

TEST_F(ValuesTableModelTest, AReplayComesInAsOneInsertionAfterTheRowsThere) {
    Records(5);
    model.Append();
    inserted.clear();

    model.BeginReplay();
    for (std::size_t k = 1; k < rows.size(); ++k)
        model.Append();
    EXPECT_EQ(model.rowCount(), 1);  // held until the end
    EXPECT_TRUE(inserted.isEmpty());
    model.EndReplay();

    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 1);
    EXPECT_EQ(inserted[0][2].toInt(), 4);
    EXPECT_EQ(Shown(), rows);

    // Nothing held: no insertion at all.
    inserted.clear();
    model.BeginReplay();
    model.EndReplay();
    EXPECT_TRUE(inserted.isEmpty());
}

TEST_F(ValuesTableModelTest, AResetEmptiesTheTableAndDropsWhatAReplayHeld) {
    Records(4);
    model.Append();
    model.Append();
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(reset.size(), 1);

    model.BeginReplay();
    model.Append();
    model.Clear();
    model.Append();
    model.EndReplay();
    EXPECT_EQ(model.Rows(), std::vector<ValueRow>{rows[0]});  // the first of a new set
}

TEST_F(ValuesTableModelTest, ANoteGoesToTheRecordBelowItsRowAndIntoTheNoteColumn) {
    Records(3);
    for (std::size_t k = 0; k < rows.size(); ++k)
        model.Append();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    EXPECT_TRUE(model.SetNote(0, "warm-up \xE8"));
    EXPECT_EQ(repetitions[1].Note, "warm-up \xE8");
    EXPECT_EQ(repetitions[0].Note, "");
    EXPECT_EQ(Cell(0, 14), "warm-up \xE8");
    EXPECT_EQ(model.Rows()[0][14], "warm-up \xE8");
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), model.index(0, 14));
    EXPECT_EQ(changed[0][1].toModelIndex(), model.index(0, 14));

    EXPECT_TRUE(model.SetNote(0, ""));  // an empty note clears it
    EXPECT_EQ(repetitions[1].Note, "");
    EXPECT_EQ(Cell(0, 14), "");

    // No such row: nothing changes anywhere.
    changed.clear();
    for (int row : {-1, 3}) {
        EXPECT_FALSE(model.SetNote(row, "lost"));
    }
    EXPECT_TRUE(changed.isEmpty());
    for (const RepetitionRecord& r : repetitions)
        EXPECT_EQ(r.Note, "");

    // The rows show the records as they stand: a note set on the record shows too.
    repetitions[3].Note = "from the record";
    EXPECT_EQ(Cell(2, 14), "from the record");
}

}  // namespace
}  // namespace tavrix::test
