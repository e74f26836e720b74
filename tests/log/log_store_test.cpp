// The log's database on both engines: a set stored once whatever the number of sends, read
// back as it went in, edits, lists with their filters, and a schema from a newer program.

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <optional>
#include <string>

#include "log/log_store.h"
#include "log_test_support.h"

namespace tavrix {
namespace {

using test::SampleSet;

class LogStoreTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        uri_ = test::FreshLog(GetParam(), dir_);
        ASSERT_FALSE(uri_.isEmpty()) << test::Server().Diagnostics().toStdString();
        ASSERT_TRUE(Open(store_));
    }
    bool Open(LogStore& store) {
        LogTarget target;
        QString error;
        EXPECT_TRUE(ParseLogUri(uri_, &target, &error)) << error.toStdString();
        const bool opened = store.Open(target, &error);
        EXPECT_TRUE(opened) << error.toStdString();
        return opened;
    }
    int Count(const SetFilter& filter = {}) {
        std::vector<SetListRow> rows;
        QString error;
        EXPECT_TRUE(store_.ListSets(filter, &rows, &error)) << error.toStdString();
        return static_cast<int>(rows.size());
    }

    // Runs SQL on the log's database behind the store's back, as another program would.
    void Poke(const QString& sql) {
        if (GetParam()) {
            const QString database = uri_.section('/', -1).section('?', 0, 0);
            ASSERT_TRUE(test::Server().Execute(database, sql));
            return;
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "poke");
            db.setDatabaseName(uri_.mid(7));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase("poke");
    }

    // The first column of the first row of a query, read behind the store's back.
    QString Peek(const QString& sql) {
        if (GetParam())
            return test::Server().Scalar(uri_.section('/', -1).section('?', 0, 0), sql);
        QString value;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "peek");
            db.setDatabaseName(uri_.mid(7));
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                value = q.value(0).toString();
        }
        QSqlDatabase::removeDatabase("peek");
        return value;
    }

    QTemporaryDir dir_;
    QString uri_;
    LogStore store_{QStringLiteral("store-under-test")};
};

TEST_P(LogStoreTest, ASetSentTwiceIsStoredOnceAndReadsBackAsItWentIn) {
    LoggedSet set = SampleSet("3f1c-a");
    set.bodyMassKg = 72.5;
    QString error;
    EXPECT_EQ(store_.Store(set, &error), StoreResult::Added) << error.toStdString();
    EXPECT_EQ(store_.Store(set, &error), StoreResult::AlreadyThere) << error.toStdString();
    // Another connection, as a second station would have.
    LogStore other(QStringLiteral("second-station"));
    ASSERT_TRUE(Open(other));
    EXPECT_EQ(other.Store(set, &error), StoreResult::AlreadyThere) << error.toStdString();
    EXPECT_EQ(Count(), 1);

    LoggedSet back;
    ASSERT_TRUE(store_.ReadSet(QStringLiteral("3f1c-a"), &back, &error)) << error.toStdString();
    EXPECT_EQ(back.station, set.station);
    EXPECT_EQ(back.team, set.team);
    EXPECT_EQ(back.athlete, set.athlete);
    EXPECT_EQ(back.exercise, set.exercise);
    EXPECT_DOUBLE_EQ(back.loadKg, 82.5);
    EXPECT_EQ(LogTimeText(back.started), "2026-03-14 09:30:05");
    EXPECT_EQ(LogTimeText(back.ended), "2026-03-14 09:30:41");
    EXPECT_EQ(back.notes, set.notes);  // ";" and line breaks kept as typed
    EXPECT_EQ(back.bodyMassKg, 72.5);
    EXPECT_FALSE(back.rpe.has_value());
    EXPECT_FALSE(back.setType.has_value());
    ASSERT_EQ(back.repetitions.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(back.repetitions[i].number, set.repetitions[i].number);
        EXPECT_EQ(back.repetitions[i].values, set.repetitions[i].values);
        EXPECT_EQ(back.repetitions[i].note, set.repetitions[i].note);
    }
    EXPECT_EQ(back.repetitions[0].peakPower, 1490.25);
    EXPECT_EQ(back.repetitions[0].cutOff, false);
    // Figures the set did not carry stay empty, not zero.
    EXPECT_FALSE(back.repetitions[1].peakPower.has_value());
    EXPECT_FALSE(back.repetitions[1].valid.has_value());
}

// A station's stops once its connection knows every name: one statement a set on a club
// server, so each size of set is checked there against the way through a transaction.
TEST_P(LogStoreTest, AStationsStopsStoreEverySizeOfSetWholeWithTheAthletesMass) {
    QString error;
    ASSERT_EQ(store_.Store(SampleSet("seed"), &error), StoreResult::Added) << error.toStdString();
    LogStore station(QStringLiteral("warmed-station"));
    ASSERT_TRUE(Open(station));
    ASSERT_TRUE(station.Warm(&error)) << error.toStdString();
    const auto massOf = [&](const char* athlete) {
        return Peek(QStringLiteral("SELECT COALESCE(body_mass_kg, -1) FROM athletes WHERE name = "
                                   "'%1'")
                        .arg(QLatin1String(athlete)))
            .toDouble();
    };
    const struct {
        int repetitions;
        const char* athlete;  // "Cy" is new to the log: the station looks the name up
        std::optional<double> bodyMassKg;
        double massAfter;
    } cases[] = {
        {4, "Ann", 70.5, 70.5},      {0, "Ann", std::nullopt, 70.5}, {1, "Ann", 71.0, 71},
        {200, "Ann", 71.0, 71},      {201, "Ann", 72.5, 72.5},       {450, "Cy", 90.0, 90},
        {7, "Cy", std::nullopt, 90},
    };
    int n = 0;
    for (const auto& c : cases) {
        LoggedSet set = SampleSet("stop-" + std::to_string(++n), c.athlete, c.repetitions);
        set.bodyMassKg = c.bodyMassKg;
        EXPECT_EQ(station.Store(set, &error), StoreResult::Added) << n << error.toStdString();
        EXPECT_EQ(station.Store(set, &error), StoreResult::AlreadyThere) << n;
        EXPECT_EQ(massOf(c.athlete), c.massAfter) << n;
        LoggedSet back;
        ASSERT_TRUE(store_.ReadSet(QString::fromStdString(set.setId), &back, &error)) << n;
        EXPECT_EQ(back.bodyMassKg, c.bodyMassKg) << n;
        ASSERT_EQ(back.repetitions.size(), set.repetitions.size()) << n;
        for (std::size_t i = 0; i < back.repetitions.size(); ++i) {
            EXPECT_EQ(back.repetitions[i].number, static_cast<int>(i) + 1) << n;
            EXPECT_EQ(back.repetitions[i].values, set.repetitions[i].values) << n;
            EXPECT_EQ(back.repetitions[i].note, set.repetitions[i].note) << n;
            EXPECT_EQ(back.repetitions[i].peakPower, set.repetitions[i].peakPower) << n;
        }
    }
    EXPECT_EQ(Count(), n + 1);
    EXPECT_EQ(massOf("Ann"), 72.5);  // the other athlete's stops left hers alone

    // Sets of more lengths than the statements a connection keeps: each still stored whole.
    for (int length = 1; length <= 80; ++length) {
        const LoggedSet set = SampleSet("length-" + std::to_string(length), "Ann", length);
        ASSERT_EQ(station.Store(set, &error), StoreResult::Added) << length << error.toStdString();
    }
    std::vector<SetListRow> rows;
    ASSERT_TRUE(store_.ListSets({}, &rows, &error));
    int lengths = 0;
    for (const SetListRow& row : rows) {
        if (row.setId.startsWith("length-")) {
            EXPECT_EQ(row.figures.repetitions, row.setId.mid(7).toInt()) << row.setId.toStdString();
            ++lengths;
        }
    }
    EXPECT_EQ(lengths, 80);
}

TEST_P(LogStoreTest, ListsSetsWithTheirFiguresThroughEveryFilter) {
    QString error;
    LoggedSet early = SampleSet("a", "Ann", 4, 800);
    LoggedSet later = SampleSet("b", "Ann", 3, 600);
    later.exercise = "Bench";
    later.started = {2026, 3, 20, 18, 0, 0};
    later.ended = {2026, 3, 20, 18, 1, 0};
    LoggedSet other = SampleSet("c", "Bo", 2, 700);
    other.team = "Judo";
    int added = 0, there = 0;
    ASSERT_TRUE(store_.StoreAll({early, later, other}, &added, &there, &error))
        << error.toStdString();
    EXPECT_EQ(added, 3);

    std::vector<SetListRow> rows;
    ASSERT_TRUE(store_.ListSets({}, &rows, &error));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].setId, QStringLiteral("a"));
    EXPECT_EQ(rows[0].started, QStringLiteral("2026-03-14 09:30:05"));
    EXPECT_EQ(rows[0].figures.repetitions, 4);
    EXPECT_EQ(rows[0].figures.validRepetitions, 4);
    EXPECT_DOUBLE_EQ(rows[0].figures.bestVelocity, 0.8);
    EXPECT_NEAR(rows[0].figures.meanVelocity, 0.725, 1e-12);
    EXPECT_NEAR(rows[0].figures.velocityLoss, 18.75, 1e-9);  // 650 against 800

    struct Case {
        SetFilter filter;
        int sets;
    } cases[] = {
        {{QStringLiteral("Rowing"), {}, {}, {}, {}}, 2},
        {{{}, QStringLiteral("Ann"), {}, {}, {}}, 2},
        {{{}, {}, QStringLiteral("Bench"), {}, {}}, 1},
        {{{}, {}, {}, DateTime{2026, 3, 15}, {}}, 1},
        {{{}, {}, {}, {}, DateTime{2026, 3, 14}}, 2},  // the whole last day counts
        {{{}, {}, {}, DateTime{2026, 3, 20}, DateTime{2026, 3, 20}}, 1},
        {{QStringLiteral("Judo"), QStringLiteral("Ann"), {}, {}, {}}, 0},
        {{QStringLiteral("x' OR '1'='1"), {}, {}, {}, {}}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Count(c.filter), c.sets)
            << c.filter.team.toStdString() << "/" << c.filter.athlete.toStdString();

    History history;
    ASSERT_TRUE(
        store_.ReadHistory(QStringLiteral("Rowing"), QStringLiteral("Ann"), &history, &error));
    ASSERT_EQ(history.sets.size(), 2u);
    EXPECT_EQ(history.sets[0].exercise, "Bench");  // newest first
    EXPECT_EQ(history.sets[1].repetitions, 4);
    EXPECT_DOUBLE_EQ(history.sets[1].bestVelocity, 0.8);
    std::vector<TeamAthlete> athletes;
    ASSERT_TRUE(store_.Athletes(&athletes, &error));
    ASSERT_EQ(athletes.size(), 2u);
    EXPECT_EQ(athletes[1].team, QStringLiteral("Rowing"));
}

TEST_P(LogStoreTest, EditsLaterChangeTheSetAndItsFigures) {
    QString error;
    ASSERT_EQ(store_.Store(SampleSet("e"), &error), StoreResult::Added);
    LogEdit exclude;
    exclude.kind = LogEdit::Kind::Exclusion;
    exclude.setId = "e";
    exclude.repetition = 1;  // the best one
    exclude.excluded = true;
    ASSERT_TRUE(store_.Apply(exclude, &error)) << error.toStdString();
    LogEdit note{LogEdit::Kind::RepetitionNote, "e", 3, "bar tilted", false, {}, {}, {}, {}};
    ASSERT_TRUE(store_.Apply(note, &error)) << error.toStdString();
    LogEdit rating{LogEdit::Kind::Rating, "e", 0, {}, false, 8.5, 2, {}, {}};
    rating.setType = "test";
    rating.tags = "belt";
    ASSERT_TRUE(store_.Apply(rating, &error)) << error.toStdString();
    LogEdit notes{LogEdit::Kind::SetNotes, "e", 0, "new notes", false, {}, {}, {}, {}};
    ASSERT_TRUE(store_.Apply(notes, &error)) << error.toStdString();
    // An edit of a set the log does not hold changes nothing and is not an error.
    LogEdit stray{LogEdit::Kind::SetNotes, "nowhere", 0, "x", false, {}, {}, {}, {}};
    EXPECT_TRUE(store_.Apply(stray, &error)) << error.toStdString();

    std::vector<SetListRow> rows;
    ASSERT_TRUE(store_.ListSets({}, &rows, &error));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].figures.repetitions, 4);
    EXPECT_EQ(rows[0].figures.validRepetitions, 3);
    EXPECT_DOUBLE_EQ(rows[0].figures.bestVelocity, 0.75);
    LoggedSet back;
    ASSERT_TRUE(store_.ReadSet(QStringLiteral("e"), &back, &error));
    EXPECT_TRUE(back.repetitions[0].excluded);
    EXPECT_EQ(back.repetitions[2].note, "bar tilted");
    EXPECT_EQ(back.rpe, 8.5);
    EXPECT_EQ(back.rir, 2);
    EXPECT_EQ(back.setType, "test");
    EXPECT_EQ(back.tags, "belt");
    EXPECT_EQ(back.notes, "new notes");
}

TEST_P(LogStoreTest, ASchemaFromANewerProgramIsReadButNeverWritten) {
    QString error;
    ASSERT_EQ(store_.Store(SampleSet("old"), &error), StoreResult::Added);
    LoggedSet ignored;
    store_.Close();
    // A newer program moved the schema on.
    {
        LogStore newer(QStringLiteral("newer"));
        ASSERT_TRUE(Open(newer));
    }
    if (GetParam()) {
        const QString database = uri_.section('/', -1).section('?', 0, 0);
        ASSERT_TRUE(test::Server().Execute(database, "UPDATE schema_version SET version = 99"));
    } else {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "poke");
        db.setDatabaseName(uri_.mid(7));
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec("UPDATE schema_version SET version = 99");
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("poke");
    }
    ASSERT_TRUE(Open(store_));
    EXPECT_TRUE(store_.ReadOnly());
    EXPECT_EQ(store_.SchemaVersion(), 99);
    EXPECT_TRUE(store_.ReadOnlyReason().contains("newer Tavrix"))
        << store_.ReadOnlyReason().toStdString();
    EXPECT_EQ(store_.Store(SampleSet("new"), &error), StoreResult::Failed);
    EXPECT_EQ(error, store_.ReadOnlyReason());
    EXPECT_FALSE(
        store_.Apply({LogEdit::Kind::SetNotes, "old", 0, "x", false, {}, {}, {}, {}}, &error));
    EXPECT_EQ(Count(), 1);  // still read
}

// A station updated before the others meets the first schema: it brings it up to date, the
// sets already there keep the values list's mean velocity, and a new set carries its own.
TEST_P(LogStoreTest, TheFirstSchemaIsBroughtUpToDate) {
    QString error;
    ASSERT_EQ(store_.Store(SampleSet("before"), &error), StoreResult::Added);
    store_.Close();
    ASSERT_NO_FATAL_FAILURE(Poke("ALTER TABLE repetitions DROP COLUMN mean_velocity"));
    ASSERT_NO_FATAL_FAILURE(Poke("UPDATE schema_version SET version = 1"));

    ASSERT_TRUE(Open(store_));
    EXPECT_FALSE(store_.ReadOnly());
    EXPECT_EQ(store_.SchemaVersion(), kLogSchemaVersion);
    LoggedSet after = SampleSet("after");
    for (LoggedRepetition& r : after.repetitions)
        r.meanVelocity = r.values[kColConcAvgSpeed] / 1000.0 - 0.05;
    after.repetitions[0].valid = false;  // under the range rule
    ASSERT_EQ(store_.Store(after, &error), StoreResult::Added) << error.toStdString();
    // Put back by hand, it counts.
    ASSERT_TRUE(
        store_.Apply({LogEdit::Kind::Exclusion, "after", 1, {}, false, {}, {}, {}, {}}, &error));

    LoggedSet back;
    ASSERT_TRUE(store_.ReadSet(QStringLiteral("before"), &back, &error)) << error.toStdString();
    EXPECT_FALSE(back.repetitions[0].meanVelocity.has_value());
    EXPECT_DOUBLE_EQ(back.repetitions[0].MeanVelocity(), 0.8);
    ASSERT_TRUE(store_.ReadSet(QStringLiteral("after"), &back, &error)) << error.toStdString();
    EXPECT_DOUBLE_EQ(back.repetitions[0].MeanVelocity(), 0.75);
    EXPECT_TRUE(back.repetitions[0].Counts());
    std::vector<SetListRow> rows;
    ASSERT_TRUE(store_.ListSets({}, &rows, &error));
    ASSERT_EQ(rows.size(), 2u);
    for (const SetListRow& row : rows)
        EXPECT_DOUBLE_EQ(row.figures.bestVelocity, row.setId == "after" ? 0.75 : 0.8);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, LogStoreTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PostgreSQL" : "SQLite"; });

// The rights the club guide gives the stations' role are all a station needs: its first stop
// and its later ones, every kind of edit, and the reads of the history window.
TEST(LogStoreOnAClubServer, TheStationsRoleOfTheGuideDoesAllAStationDoes) {
    QFile guide(TAVRIX_DOCS "/club-server.md");
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(guide.readAll());
    const qsizetype from = text.indexOf("Then give the stations' role");
    const qsizetype start = text.indexOf("```sql\n", from);
    const qsizetype end = text.indexOf("```", start + 7);
    ASSERT_TRUE(from >= 0 && start > from && end > start);
    QString grants;
    for (const QString& line : text.mid(start + 7, end - start - 7).split('\n')) {
        if (!line.startsWith('\\'))  // psql's own commands: the database is chosen here
            grants += line + '\n';
    }

    QTemporaryDir dir;
    const QString uri = test::FreshLog(true, dir);
    const QString database = uri.section('/', -1).section('?', 0, 0);
    {
        LogStore owner(QStringLiteral("club-owner"));  // makes the tables, as the guide says
        LogTarget target;
        QString error;
        ASSERT_TRUE(ParseLogUri(uri, &target, &error) && owner.Open(target, &error))
            << error.toStdString();
    }
    test::Server().Execute("postgres", "CREATE ROLE tavrix LOGIN");  // there already: fine
    for (const QString& statement : grants.split(';', Qt::SkipEmptyParts)) {
        if (statement.trimmed().isEmpty())
            continue;
        QString error;
        ASSERT_TRUE(test::Server().Execute(database, statement, &error))
            << statement.toStdString() << ": " << error.toStdString();
    }

    LogStore station(QStringLiteral("club-station"));
    LogTarget target;
    QString error;
    ASSERT_TRUE(ParseLogUri(test::Server().Uri(database, "tavrix"), &target, &error));
    ASSERT_TRUE(station.Open(target, &error)) << error.toStdString();
    EXPECT_FALSE(station.ReadOnly());
    LoggedSet first = SampleSet("club-1");
    first.bodyMassKg = 64.5;
    ASSERT_EQ(station.Store(first, &error), StoreResult::Added) << error.toStdString();
    LoggedSet next = SampleSet("club-2");
    next.bodyMassKg = 65;
    ASSERT_EQ(station.Store(next, &error), StoreResult::Added) << error.toStdString();
    ASSERT_EQ(station.Store(next, &error), StoreResult::AlreadyThere) << error.toStdString();
    LogEdit rating{LogEdit::Kind::Rating, "club-1", 0, {}, false, 8, 2, {}, {}};
    rating.setType = "test";
    rating.tags = "belt";
    for (const LogEdit& edit :
         {LogEdit::ExclusionOf("club-1", 1, true), LogEdit::ExclusionOf("club-1", 1, false),
          LogEdit::NoteOf("club-1", 2, "slow"), LogEdit::SetNotesOf("club-1", "fine"), rating})
        EXPECT_TRUE(station.Apply(edit, &error))
            << static_cast<int>(edit.kind) << ": " << error.toStdString();
    EXPECT_TRUE(station.Warm(&error)) << error.toStdString();
    History history;
    EXPECT_TRUE(station.ReadHistory("Rowing", "Ann", &history, &error)) << error.toStdString();
    EXPECT_EQ(history.sets.size(), 2u);
}

TEST(LogUri, ReadsWhatAClubGivesAndRefusesWhatDoesNotBelong) {
    struct Case {
        const char* uri;
        bool accepted;
        const char* host;
        int port;
        const char* user;
        const char* database;
        const char* sslMode;
    } cases[] = {
        {"postgresql://tavrix@clubhost/tavrix", true, "clubhost", 0, "tavrix", "tavrix", ""},
        {"postgres://rack@10.0.0.5:5433/club?sslmode=require", true, "10.0.0.5", 5433, "rack",
         "club", "require"},
        {"postgresql:///club?host=/run/postgresql", true, "/run/postgresql", 0, "", "club", ""},
        {"sqlite:/tmp/x.sqlite", true, "", 0, "", "", ""},
        {"postgresql://rack:secret@clubhost/club", false, "", 0, "", "", ""},
        {"postgresql://clubhost/club?password=secret", false, "", 0, "", "", ""},
        {"postgresql://clubhost/club?sslmode=maybe", false, "", 0, "", "", ""},
        {"postgresql://clubhost/club?service=a%20host=evil", false, "", 0, "", "", ""},
        {"postgresql://clubhost/club?options=-c%20x", false, "", 0, "", "", ""},
        {"postgresql://clubhost/club?host=a%20b", false, "", 0, "", "", ""},
        {"mysql://clubhost/club", false, "", 0, "", "", ""},
        {"sqlite:", false, "", 0, "", "", ""},
    };
    for (const Case& c : cases) {
        LogTarget t;
        QString error;
        EXPECT_EQ(ParseLogUri(QString::fromLatin1(c.uri), &t, &error), c.accepted) << c.uri;
        if (!c.accepted) {
            EXPECT_FALSE(error.isEmpty()) << c.uri;
            EXPECT_FALSE(error.contains("secret")) << c.uri;  // a password is never shown
            continue;
        }
        if (t.kind == LogKind::Sqlite)
            continue;
        EXPECT_EQ(t.host, QString::fromLatin1(c.host)) << c.uri;
        EXPECT_EQ(t.port, c.port) << c.uri;
        EXPECT_EQ(t.user, QString::fromLatin1(c.user)) << c.uri;
        EXPECT_EQ(t.database, QString::fromLatin1(c.database)) << c.uri;
        EXPECT_EQ(t.sslMode, QString::fromLatin1(c.sslMode)) << c.uri;
    }
}

}  // namespace
}  // namespace tavrix
