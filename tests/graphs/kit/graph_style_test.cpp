/*
 * Checks that a graph's style survives a save to a file and a load back, and that a failed load
 * leaves the graph's look untouched. Each test starts from the shared time graph, with a new
 * temporary folder and a file path inside it. look() turns the current style into JSON, so two
 * whole looks can be compared with one equality. Tests save with saveStyle, may overwrite the file
 * with writeFile, then call loadStyle and compare looks from before and after. On failure they
 * also check that the error text was filled in.
 */
#include "graphs/kit/graph_style.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "graph_fixture.h"
#include "graphs/kit/graph.h"
#include "support/qt_printers.h"

using tavrix::kit::Graph;
using tavrix::kit::GraphStyle;
using tavrix::kit::styleToJson;
using namespace tavrix::kit::testing;

namespace {

class GraphStyleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Every test saves into or reads from this folder, so without a valid one none of them can
        // run.
        ASSERT_TRUE(dir.isValid());
        buildTimeGraph(g);
        path = dir.filePath("grafico_0.cwx");
    }

    // Two looks compare equal only when their whole JSON objects match, so one EXPECT covers
    // everything styleToJson writes.
    QJsonObject look() const { return styleToJson(g.style()); }

    // Overwrites the style file with raw bytes to plant broken content. The QFile closes when it
    // leaves scope, so the bytes are on disk before the next load.
    void writeFile(const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    QString path;
    Graph g;
};

// Moves one value of each kind away from the fixture and saves, then changes the same kinds again.
// The load must bring back both the whole JSON look and each value read through its own getter.
TEST_F(GraphStyleTest, SavedStyleIsRestoredWhole) {
    g.setAxisRange(3, -1200, 1200);
    g.setAxisAutoScale(1, true);
    g.setPlotColor(6, QColor(10, 20, 30));
    g.setCursorX(2, 4.25);
    g.setAnnotationText(1, "T: 2.00 15.0");
    g.setInteractionMode(9);
    const QJsonObject saved = look();
    QString error;
    ASSERT_TRUE(g.saveStyle(path, &error)) << error.toStdString();

    // Change everything the file holds, then load it back.
    g.setAxisRange(1, 100, 200);
    g.setAxisRange(3, 0, 1);
    g.setAxisVisible(2, false);
    g.setPlotColor(6, Qt::green);
    g.setCursorX(2, 0.5);
    g.setAnnotationText(1, "changed");
    g.setInteractionMode(6);
    // Guards the test: if these changes left the look as saved, the equality after loading would
    // prove nothing.
    ASSERT_NE(look(), saved);

    ASSERT_TRUE(g.loadStyle(path, &error)) << error.toStdString();
    EXPECT_EQ(look(), saved);
    EXPECT_EQ(g.axisMinimum(3), -1200);
    EXPECT_EQ(g.plotColor(6), QColor(10, 20, 30));
    EXPECT_EQ(g.cursorX(2), 4.25);
    EXPECT_EQ(g.annotationText(1), "T: 2.00 15.0");
    EXPECT_EQ(g.interactionMode(), 9);
    EXPECT_TRUE(g.axisAutoScale(1));
}

// Reads the saved file as plain JSON, without a graph, to pin its layout. Axes are stored in
// collection order with the x axis first, and colours as lowercase #rrggbb text; plot index 5 is
// Plot-1, added in Qt::blue.
TEST_F(GraphStyleTest, FileIsReadableJson) {
    ASSERT_TRUE(g.setAxisRange(3, -1200, 1200));
    ASSERT_TRUE(g.saveStyle(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    // Index 2 of the zero-based array is axis 3 in the graph's one-based numbering: X_time,
    // Y_shift, Y_speed.
    const QJsonObject speed = o["axes"].toArray()[2].toObject();
    EXPECT_EQ(speed["name"].toString(), "Y_speed");
    EXPECT_EQ(speed["caption"].toString(), "Speed (mm/sec)");
    EXPECT_EQ(speed["minimum"].toDouble(), -1200);
    EXPECT_EQ(speed["maximum"].toDouble(), 1200);
    EXPECT_EQ(o["plots"].toArray()[5].toObject()["color"].toString(), "#0000ff");
    EXPECT_EQ(o["cursors"].toArray()[1].toObject()["name"].toString(), "Cursor_2");
    EXPECT_EQ(o["annotations"].toArray()[1].toObject()["text"].toString(), "DT: 0.24 DY: -790.17");
}

TEST_F(GraphStyleTest, MissingOrMalformedFilesChangeNothing) {
    ASSERT_TRUE(g.saveStyle(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();
    // Start from a look that differs from the file's, so a partial load would show.
    g.setAxisRange(3, -5, 5);
    g.setCursorX(1, 7.5);
    g.setInteractionMode(3);
    const QJsonObject before = look();

    // Copies the good file with one substring replaced. The EXPECT flags a pattern no longer
    // found, since the copy would then stay valid and the case would test nothing.
    auto edited = [&](const QByteArray& from, const QByteArray& to) {
        QByteArray b = good;
        EXPECT_TRUE(b.contains(from)) << from.toStdString();
        return b.replace(from, to);
    };
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Each case breaks one thing: bytes that are not JSON, JSON of the wrong shape or format tag,
    // names the graph does not have, or a field of the wrong type or range. For the range case,
    // axis 3's minimum of -1200 becomes larger than its new maximum of -1300.
    const std::vector<Case> cases{
        {"empty", ""},
        {"cut short", good.left(good.size() / 2)},
        {"not an object", "[1, 2, 3]"},
        {"another format", edited("tavrix-graph-style", "something-else")},
        {"minimum above maximum", edited("\"maximum\": 1200", "\"maximum\": -1300")},
        {"unknown axis", edited("\"Y_acc\"", "\"Y_other\"")},
        {"plot on a missing axis", edited("\"yAxis\": \"Y_shift\"", "\"yAxis\": \"Y_none\"")},
        {"colour not a colour", edited("\"#0000ff\"", "\"bluish\"")},
        {"number as text", edited("\"interactionMode\": 2", "\"interactionMode\": \"2\"")},
        {"unknown mode", edited("\"interactionMode\": 2", "\"interactionMode\": 5")},
    };
    // Every case must fail, fill the error, and leave the look exactly as before. So a load may
    // not apply part of a file before finding a fault further on.
    for (const Case& c : cases) {
        writeFile(c.bytes);
        QString error;
        EXPECT_FALSE(g.loadStyle(path, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_EQ(look(), before) << c.what;
    }

    QString error;
    // A file that was never written fails the same way.
    EXPECT_FALSE(g.loadStyle(dir.filePath("grafico_9.cwx"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(look(), before);
}

// A style saved from a graph with other axes and plots is well-formed, yet it must not load into
// this graph.
TEST_F(GraphStyleTest, StyleOfAnotherGraphIsRefused) {
    Graph other;
    other.setXAxis("XAxis", "N° Repetitions");
    other.addYAxis("Y_speed", "AVG_Speed (mm/s)");
    other.addYAxis("Y_duration", "Time (Sec)", Graph::Side::Right);
    other.addPlot("Plot-1", "Y_duration", Qt::red);
    ASSERT_TRUE(other.saveStyle(path));
    const QJsonObject before = look();
    EXPECT_FALSE(g.loadStyle(path));
    EXPECT_EQ(look(), before);
}

TEST_F(GraphStyleTest, FailedSaveIsReported) {
    QString error;
    // A path under folders that do not exist cannot be opened for writing, so the save returns
    // false with a message.
    EXPECT_FALSE(g.saveStyle(dir.filePath("no/such/folder/grafico_0.cwx"), &error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
