/*
 * Builds the export dialog, hooks it to each graph's context menu and to a File menu item, and
 * writes the chosen graph as a PNG or PDF picture. GraphExporter::Ask reads both plots' current
 * on-screen sizes and opens a new GraphExportDialog. When that dialog is accepted, Save reads its
 * Choice, asks the prompts for a file name, and passes the graph to SaveGraphPicture.
 * SaveGraphPicture repaints the graph and hands it to kit::SavePlotPicture. GraphPictureTitle
 * builds the caption from the test parameters and the current date.
 */
#include "graphs/graph_export.h"

#include <qcustomplot.h>

#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "graphs/frm_grafici.h"
#include "graphs/kit/graph.h"
#include "graphs/kit/plot_picture.h"

namespace tavrix {

namespace {

const QString kExportCaption = QStringLiteral("Export graph...");

// Any value other than 0 names the repetition graph.
QString GraphTitle(int graph) {
    return graph == 0 ? QStringLiteral("Time graph") : QStringLiteral("Repetition graph");
}

QString SizeText(QSize size) {
    return QStringLiteral("%1 \u00D7 %2").arg(size.width()).arg(size.height());
}

}  // namespace

// An empty name or exercise, and a load of zero or less, are left out. With none of them set, the
// title is only the graph's title, a colon and the ISO date.
QString GraphPictureTitle(int graph, const TestParameters& test, const QDate& date) {
    QStringList parts;
    if (!test.AthleteName.empty())
        parts << QString::fromLatin1(test.AthleteName.c_str());
    if (!test.ExerciseId.empty())
        parts << QString::fromLatin1(test.ExerciseId.c_str());
    // The load is printed with one decimal place and a trailing ".0" is then cut, so 80 becomes
    // "80 kg". Loads with more decimals are rounded to one.
    if (test.LoadKg > 0) {
        // As the set-up's list has it: 72.5, 80.
        parts << QString::number(static_cast<double>(test.LoadKg), 'f', 1)
                         .remove(QRegularExpression(QStringLiteral("\\.0$"))) +
                     QStringLiteral(" kg");
    }
    parts << date.toString(Qt::ISODate);
    return GraphTitle(graph) + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

// The result and the error text are whatever SavePlotPicture reports. Each PictureFormat maps to
// the kit's picture kind of the same name.
bool SaveGraphPicture(kit::Graph& graph, const QString& path, PictureFormat format, QSize size,
                      const QString& title, QString* error) {
    // The graph draws its plots from what it holds now, cursors and all.
    graph.repaintNow();
    return kit::SavePlotPicture(
        *graph.customPlot(), path,
        format == PictureFormat::Png ? kit::PictureKind::Png : kit::PictureKind::Pdf, size, title,
        error);
}

GraphExportDialog::GraphExportDialog(std::array<QSize, 2> shownSizes, int graph, bool fixedGraph,
                                     QWidget* parent)
    : QDialog(parent), shownSizes_(shownSizes) {
    setWindowTitle(QStringLiteral("Export graph"));
    graph_ = new QComboBox(this);
    graph_->addItems({GraphTitle(0), GraphTitle(1)});
    // Any index other than 1 preselects the time graph.
    graph_->setCurrentIndex(graph == 1 ? 1 : 0);
    // A fixed graph disables the list, so the user cannot switch graphs.
    graph_->setEnabled(!fixedGraph);
    format_ = new QComboBox(this);
    format_->addItems({QStringLiteral("PNG image"), QStringLiteral("PDF document")});

    shown_ = new QRadioButton(this);
    chosen_ = new QRadioButton(QStringLiteral("Width \u00D7 height:"), this);
    // "As shown" starts checked. The spin boxes start disabled and are enabled only while chosen_
    // is checked, through the two toggled connections below.
    shown_->setChecked(true);
    width_ = new QSpinBox(this);
    height_ = new QSpinBox(this);
    for (QSpinBox* box : {width_, height_}) {
        box->setRange(16, kLargest);
        box->setSuffix(QStringLiteral(" px"));
        box->setEnabled(false);
    }
    // These defaults are what the user sees on first switching to a chosen size.
    width_->setValue(1600);
    height_->setValue(1000);
    connect(chosen_, &QRadioButton::toggled, width_, &QWidget::setEnabled);
    connect(chosen_, &QRadioButton::toggled, height_, &QWidget::setEnabled);
    connect(graph_, &QComboBox::currentIndexChanged, this, &GraphExportDialog::ShowShownSize);
    // Called once here so the label has its size text before the graph list first changes.
    ShowShownSize();

    auto* sizes = new QGridLayout;
    sizes->addWidget(shown_, 0, 0, 1, 4);
    sizes->addWidget(chosen_, 1, 0);
    sizes->addWidget(width_, 1, 1);
    sizes->addWidget(new QLabel(QStringLiteral("\u00D7"), this), 1, 2);
    sizes->addWidget(height_, 1, 3);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Graph:"), graph_);
    form->addRow(QStringLiteral("Format:"), format_);
    form->addRow(QStringLiteral("Size:"), sizes);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Save..."));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addWidget(buttons);
}

void GraphExportDialog::ShowShownSize() {
    // The comparison turns into the array index: true gives 1, the repetition graph, and false
    // gives 0.
    const QSize size = shownSizes_[static_cast<std::size_t>(graph_->currentIndex() == 1)];
    shown_->setText(QStringLiteral("As shown (%1)").arg(SizeText(size)));
}

GraphPictureChoice GraphExportDialog::Choice() const {
    GraphPictureChoice c;
    c.graph = graph_->currentIndex() == 1 ? 1 : 0;
    c.format = format_->currentIndex() == 1 ? PictureFormat::Pdf : PictureFormat::Png;
    // "As shown" uses the size captured when the dialog was opened, not the plot's size at save
    // time.
    c.size = shown_->isChecked() ? shownSizes_[static_cast<std::size_t>(c.graph)]
                                 : QSize(width_->value(), height_->value());
    return c;
}

// Parenting to the graphs window ties the exporter's lifetime to it.
GraphExporter::GraphExporter(Frm_grafici& graphs, Prompts& prompts, std::function<QString()> folder,
                             QWidget* dialogParent)
    : QObject(&graphs),
      graphs_(graphs),
      prompts_(prompts),
      folder_(std::move(folder)),
      dialogParent_(dialogParent) {
    for (int i = 0; i < kGraphCount; ++i) {
        QCustomPlot* plot = graphs_.Grafico()[static_cast<std::size_t>(i)]->customPlot();
        plot->setContextMenuPolicy(Qt::CustomContextMenu);
        // The menu lives on the stack and exec blocks until it closes. Its action opens the dialog
        // for this plot's own index, with the graph fixed.
        connect(plot, &QWidget::customContextMenuRequested, this, [this, plot, i](QPoint at) {
            QMenu menu(plot);
            QAction* item = menu.addAction(kExportCaption);
            connect(item, &QAction::triggered, this, [this, i] { Ask(i, true); });
            menu.exec(plot->mapToGlobal(at));
        });
    }
}

void GraphExporter::UseMenuItem(QAction& item) {
    connect(&item, &QAction::triggered, this, [this] {
        // The graph alone on the screen is the one meant; with both, the time graph first.
        const bool timeShown = graphs_.Grafico()[0]->isVisible();
        // With only the repetition graph visible this asks for 1. With neither graph visible it
        // asks for 0.
        Ask(timeShown || !graphs_.Grafico()[1]->isVisible() ? 0 : 1, false);
    });
}

void GraphExporter::Ask(int graph, bool fixedGraph) {
    // Only one dialog is kept at a time: an earlier one is scheduled for deletion before the new
    // one replaces it.
    if (dialog_)
        dialog_->deleteLater();
    const std::array<QSize, 2> shown = {graphs_.Grafico()[0]->customPlot()->size(),
                                        graphs_.Grafico()[1]->customPlot()->size()};
    dialog_ = new GraphExportDialog(shown, graph, fixedGraph, dialogParent_);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog is captured by value, so Choice is read from the dialog that was accepted even
    // after dialog_ has moved on to a newer one.
    connect(dialog_, &QDialog::accepted, this, [this, d = dialog_] { Save(d->Choice()); });
    // open() returns at once. Saving happens later, from the accepted signal.
    dialog_->open();
}

void GraphExporter::Save(const GraphPictureChoice& choice) {
    const bool pdf = choice.format == PictureFormat::Pdf;
    FileDialogRequest request;
    request.title = QStringLiteral("Export graph as");
    // Without a folder function the request's folder is empty.
    request.folder = folder_ ? folder_() : QString();
    request.fileName =
        (choice.graph == 0 ? QStringLiteral("time-graph") : QStringLiteral("repetition-graph")) +
        (pdf ? QStringLiteral(".pdf") : QStringLiteral(".png"));
    request.filter = pdf ? QStringLiteral("*.pdf") : QStringLiteral("*.png");
    request.defaultSuffix = pdf ? QStringLiteral("pdf") : QStringLiteral("png");
    const std::optional<QString> path = prompts_.SaveFileName(request);
    // No path means the file dialog was dismissed: nothing is written and no message is shown.
    if (!path)
        return;
    QString error;
    // The title uses the graphs window's current test.
    const QString title = GraphPictureTitle(choice.graph, graphs_.Test(), QDate::currentDate());
    // A failed save shows its reason as an exclamation message.
    if (!SaveGraphPicture(*graphs_.Grafico()[static_cast<std::size_t>(choice.graph)], *path,
                          choice.format, choice.size, title, &error))
        prompts_.Message(error, MessageIcon::Exclamation);
}

}  // namespace tavrix
