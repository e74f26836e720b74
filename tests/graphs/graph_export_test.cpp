// Graph pictures and the repetition graph's legend, on a window filled by a streamed set.

#include "graphs/graph_export.h"

#include <QDate>
#include <QFile>
#include <QImage>

#include "graph_window_fixture.h"
#include "graphs/kit/graph.h"

namespace tavrix::test {
namespace {

using GraphExportTest = GraphWindowFixture;

QByteArray Head(const QString& path, int bytes) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(bytes) : QByteArray();
}

TEST_F(GraphExportTest, PicturesComeAtTheSizeAskedInTheFormatAsked) {
    Stream(4);
    kit::Graph& reps = *w->Grafico()[1];
    const QSize shown = reps.customPlot()->size();
    ASSERT_GT(shown.width(), 100);
    const struct {
        const char* file;
        PictureFormat format;
        QSize size;
    } cases[] = {
        {"shown.png", PictureFormat::Png, shown},
        {"wide.png", PictureFormat::Png, {1920, 1080}},
        {"small.png", PictureFormat::Png, {320, 200}},
        {"page.pdf", PictureFormat::Pdf, {800, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(c.file);
        QString error;
        ASSERT_TRUE(SaveGraphPicture(reps, path, c.format, c.size, "Repetition graph", &error))
            << error.toStdString();
        if (c.format == PictureFormat::Png) {
            const QImage image(path);
            EXPECT_EQ(image.size(), c.size);
            // The plotted repetitions are in it: the speed line's red below the legend.
            int red = 0;
            for (int y = image.height() / 3; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c(image.pixel(x, y));
                    // Reddish: a reduced picture blends the thin line with the white.
                    red += c.red() > 150 && c.red() > c.green() + 60 && c.red() > c.blue() + 60;
                }
            EXPECT_GT(red, 10);
        } else {
            EXPECT_EQ(Head(path, 5), "%PDF-");
        }
    }
    // The window itself is drawn at its own size again.
    QApplication::processEvents();
    EXPECT_EQ(reps.customPlot()->viewport().size(), shown);
}

// The rows, from the top, of the first line of dark text: the title's height in pixels.
int TitleInkHeight(const QImage& image) {
    int first = -1;
    for (int y = 0; y < image.height() / 4; ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 100;
        if (ink && first < 0)
            first = y;
        if (!ink && first >= 0)
            return y - first;
    }
    return 0;
}

TEST_F(GraphExportTest, APictureCarriesItsTitleAndItsTextGrowsWithItsSize) {
    Stream(4);
    kit::Graph& reps = *w->Grafico()[1];
    const QSize shown = reps.customPlot()->size();
    const QString small = dir.filePath("small.png"), large = dir.filePath("large.png");
    ASSERT_TRUE(SaveGraphPicture(reps, small, PictureFormat::Png, shown, "Anna, Squat"));
    ASSERT_TRUE(SaveGraphPicture(reps, large, PictureFormat::Png, shown * 2, "Anna, Squat"));
    const int atShown = TitleInkHeight(QImage(small));
    const int atTwice = TitleInkHeight(QImage(large));
    ASSERT_GT(atShown, 4);  // a line of text stands above the plot
    EXPECT_GE(atTwice, atShown * 17 / 10) << atShown << " then " << atTwice;
    EXPECT_LE(atTwice, atShown * 23 / 10) << atShown << " then " << atTwice;

    TestParameters test;
    test.AthleteName = "Anna";
    test.ExerciseId = "Squat";
    test.LoadKg = 72.5f;
    EXPECT_EQ(GraphPictureTitle(1, test, QDate(2026, 12, 14)),
              "Repetition graph: Anna, Squat, 72.5 kg, 2026-12-14");
    test.LoadKg = 80;
    test.AthleteName.clear();
    EXPECT_EQ(GraphPictureTitle(0, test, QDate(2026, 12, 14)),
              "Time graph: Squat, 80 kg, 2026-12-14");
}

TEST_F(GraphExportTest, APictureThatCannotBeWrittenSaysWhere) {
    const QString path = dir.filePath("no-such-folder/graph.png");
    QString error;
    EXPECT_FALSE(
        SaveGraphPicture(*w->Grafico()[0], path, PictureFormat::Png, {400, 300}, "Time", &error));
    EXPECT_TRUE(error.contains(path));
    EXPECT_FALSE(SaveGraphPicture(*w->Grafico()[0], dir.filePath("x.png"), PictureFormat::Png,
                                  {0, 300}, "Time", &error));
}

TEST_F(GraphExportTest, TheRepetitionGraphNamesItsTwoLines) {
    QCustomPlot& plot = *w->Grafico()[1]->customPlot();
    ASSERT_TRUE(plot.legend->visible());
    ASSERT_EQ(plot.legend->itemCount(), 2);
    const auto name = [&](int i) {
        return static_cast<QCPPlottableLegendItem*>(plot.legend->item(i))->plottable()->name();
    };
    EXPECT_EQ(name(0), "Concentric time (s)");
    EXPECT_EQ(name(1), "Concentric AVG speed (mm/s)");
    // The graph files still know the plots by their own names.
    EXPECT_EQ(w->Grafico()[1]->plotName(1), "Plot-1");
    // Outside the plot area: the legend never covers a point.
    plot.replot();
    EXPECT_FALSE(plot.axisRect()->rect().intersects(plot.legend->outerRect()));
    EXPECT_FALSE(w->Grafico()[0]->customPlot()->legend->visible());
}

}  // namespace
}  // namespace tavrix::test
