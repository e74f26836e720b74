#include "history/athlete_history_window.h"

#include <qcustomplot.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "device/prompts.h"
#include "files/setup_state.h"
#include "files/text_locale.h"
#include "history/history_export.h"
#include "history/history_plots.h"

namespace tavrix {

namespace {

// Folders of the program folder that are not teams.
bool IsTeamFolder(const QString& name) {
    return name != QStringLiteral("ini") && name != QStringLiteral("misure_auto");
}

QStringList SubFolders(const QString& folder) {
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QDate QDateOf(const DateTime& d) {
    return QDate(d.year, d.month, d.day);
}
DateTime DateOf(const QDate& d) {
    return {d.year(), d.month(), d.day()};
}

TextLocale UserLocale() {
    return TextLocaleFrom(QLocale());
}

QString Number(double value, int decimals) {
    return QString::fromStdString(FormatFixed(value, decimals, UserLocale()));
}

QString Counted(std::size_t n, const char* thing) {
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(thing)).arg(n == 1 ? "" : "s");
}

const QString kAllExercises = QStringLiteral("All exercises");

}  // namespace

AthleteHistoryWindow::AthleteHistoryWindow(QString programFolder, QSettings& settings,
                                           Prompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window),
      programFolder_(std::move(programFolder)),
      thresholds_(settings),
      prompts_(prompts) {
    setObjectName(QStringLiteral("AthleteHistoryWindow"));
    setWindowTitle(QStringLiteral("Athlete history"));
    BuildControls();
    resize(1000, 700);
}

void AthleteHistoryWindow::BuildControls() {
    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    cmbTeam = named(new QComboBox(this), "cmbTeam");
    cmbAthlete = named(new QComboBox(this), "cmbAthlete");
    lblFolder = named(new QLabel(this), "lblFolder");
    lblFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblSkipped = named(new QLabel(this), "lblSkipped");
    lstSkipped = named(new QListWidget(this), "lstSkipped");
    lstSkipped->setMaximumHeight(80);
    cmbExercise = named(new QComboBox(this), "cmbExercise");
    chkSince = named(new QCheckBox(QStringLiteral("From"), this), "chkSince");
    dateSince = named(new QDateEdit(this), "dateSince");
    chkUntil = named(new QCheckBox(QStringLiteral("To"), this), "chkUntil");
    dateUntil = named(new QDateEdit(this), "dateUntil");
    for (QDateEdit* d : {dateSince, dateUntil}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setDate(QDate::currentDate());
    }

    auto* chooser = new QHBoxLayout;
    chooser->addWidget(new QLabel(QStringLiteral("Team:"), this));
    chooser->addWidget(cmbTeam, 1);
    chooser->addWidget(new QLabel(QStringLiteral("Athlete:"), this));
    chooser->addWidget(cmbAthlete, 1);
    auto* reload = named(new QPushButton(QStringLiteral("Reload"), this), "btnReload");
    chooser->addWidget(reload);

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Exercise:"), this));
    filters->addWidget(cmbExercise, 1);
    filters->addWidget(chkSince);
    filters->addWidget(dateSince);
    filters->addWidget(chkUntil);
    filters->addWidget(dateUntil);

    tabs = named(new QTabWidget(this), "tabs");
    tblSets = named(new QTableWidget(this), "tblSets");
    tblSets->setColumnCount(9);
    tblSets->setHorizontalHeaderLabels(
        {QStringLiteral("Date"), QStringLiteral("Exercise"), QStringLiteral("Load (kg)"),
         QStringLiteral("Reps"), QStringLiteral("Best velocity (m/s)"),
         QStringLiteral("Mean velocity (m/s)"), QStringLiteral("Last rep loss (%)"),
         QStringLiteral("File"), QStringLiteral("Notes")});
    tblSets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblSets->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblSets->verticalHeader()->setVisible(false);
    tblSets->horizontalHeader()->setStretchLastSection(true);
    // Column widths from the first rows: measuring a thousand rows would cost more than the
    // reading of their files.
    tblSets->horizontalHeader()->setResizeContentsPrecision(50);
    tabs->addTab(tblSets, QStringLiteral("Sets"));

    auto* trendPage = new QWidget(this);
    cmbSeries = named(new QComboBox(trendPage), "cmbSeries");
    cmbSeries->addItems({QStringLiteral("One series per exercise"),
                         QStringLiteral("One series per exercise and load")});
    trendPlot = named(new QCustomPlot(trendPage), "trendPlot");
    auto* trendLayout = new QVBoxLayout(trendPage);
    trendLayout->addWidget(cmbSeries, 0, Qt::AlignLeft);
    trendLayout->addWidget(trendPlot, 1);
    tabs->addTab(trendPage, QStringLiteral("Trend"));

    auto* profilePage = new QWidget(this);
    cmbProfileExercise = named(new QComboBox(profilePage), "cmbProfileExercise");
    spnThreshold = named(new QDoubleSpinBox(profilePage), "spnThreshold");
    spnThreshold->setRange(0.05, 1.5);
    spnThreshold->setSingleStep(0.01);
    spnThreshold->setDecimals(2);
    spnThreshold->setSuffix(QStringLiteral(" m/s"));
    btnThresholdDefault =
        named(new QPushButton(QStringLiteral("Default"), profilePage), "btnThresholdDefault");
    lblProfile = named(new QLabel(profilePage), "lblProfile");
    lblProfile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    profilePlot = named(new QCustomPlot(profilePage), "profilePlot");
    auto* profileBar = new QHBoxLayout;
    profileBar->addWidget(new QLabel(QStringLiteral("Exercise:"), profilePage));
    profileBar->addWidget(cmbProfileExercise, 1);
    profileBar->addWidget(new QLabel(QStringLiteral("Minimum velocity threshold:"), profilePage));
    profileBar->addWidget(spnThreshold);
    profileBar->addWidget(btnThresholdDefault);
    auto* profileLayout = new QVBoxLayout(profilePage);
    profileLayout->addLayout(profileBar);
    profileLayout->addWidget(lblProfile);
    profileLayout->addWidget(profilePlot, 1);
    tabs->addTab(profilePage, QStringLiteral("Load-velocity profile"));

    btnExportTable =
        named(new QPushButton(QStringLiteral("Export table (CSV)..."), this), "btnExportTable");
    btnExportPlot =
        named(new QPushButton(QStringLiteral("Export plot (PNG, PDF)..."), this), "btnExportPlot");
    auto* exports = new QHBoxLayout;
    exports->addWidget(lblSkipped, 1);
    exports->addWidget(btnExportTable);
    exports->addWidget(btnExportPlot);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(chooser);
    layout->addWidget(lblFolder);
    layout->addLayout(filters);
    layout->addWidget(tabs, 1);
    layout->addLayout(exports);
    layout->addWidget(lstSkipped);

    connect(cmbTeam, &QComboBox::currentTextChanged, this, [this] {
        if (!filling_)
            FillAthletes({});
    });
    connect(cmbAthlete, &QComboBox::currentTextChanged, this, [this](const QString& athlete) {
        if (!filling_ && !athlete.isEmpty())
            ReadFolder(QDir(programFolder_).filePath(cmbTeam->currentText() + '/' + athlete));
    });
    connect(reload, &QPushButton::clicked, this, &AthleteHistoryWindow::Reload);
    for (QCheckBox* c : {chkSince, chkUntil})
        connect(c, &QCheckBox::toggled, this, &AthleteHistoryWindow::ApplyFilters);
    for (QDateEdit* d : {dateSince, dateUntil})
        connect(d, &QDateEdit::dateChanged, this, &AthleteHistoryWindow::ApplyFilters);
    connect(cmbExercise, &QComboBox::currentTextChanged, this, [this] {
        if (!filling_)
            ApplyFilters();
    });
    connect(cmbSeries, &QComboBox::currentIndexChanged, this, &AthleteHistoryWindow::DrawTrend);
    connect(cmbProfileExercise, &QComboBox::currentTextChanged, this, [this] {
        if (!filling_)
            DrawProfile();
    });
    connect(spnThreshold, &QDoubleSpinBox::valueChanged, this,
            &AthleteHistoryWindow::ThresholdEdited);
    connect(btnThresholdDefault, &QPushButton::clicked, this,
            &AthleteHistoryWindow::ThresholdDefault);
    connect(btnExportTable, &QPushButton::clicked, this, &AthleteHistoryWindow::ExportTable);
    connect(btnExportPlot, &QPushButton::clicked, this, &AthleteHistoryWindow::ExportPlot);
}

void AthleteHistoryWindow::ShowAthlete(const QString& athleteFolder) {
    const QFileInfo info(athleteFolder);
    const QString team = info.dir().dirName();
    const bool inProgramFolder =
        QDir::cleanPath(info.dir().absolutePath() + QStringLiteral("/..")) ==
        QDir::cleanPath(QDir(programFolder_).absolutePath());
    filling_ = true;
    FillTeams(inProgramFolder ? team : QString());
    filling_ = false;
    if (inProgramFolder) {
        filling_ = true;
        FillAthletes(info.fileName());
        filling_ = false;
    }
    // A folder outside the teams is still read; the lists just do not name it.
    ReadFolder(athleteFolder);
}

void AthleteHistoryWindow::Reload() {
    if (!folder_.isEmpty())
        ReadFolder(folder_);
}

void AthleteHistoryWindow::FillTeams(const QString& selectTeam) {
    cmbTeam->clear();
    // Without a program folder there are no teams to list; an empty path would be the
    // working folder.
    const QStringList teams = programFolder_.isEmpty() ? QStringList() : SubFolders(programFolder_);
    for (const QString& team : teams) {
        if (IsTeamFolder(team))
            cmbTeam->addItem(team);
    }
    if (!selectTeam.isEmpty()) {
        if (cmbTeam->findText(selectTeam) < 0)
            cmbTeam->addItem(selectTeam);
        cmbTeam->setCurrentText(selectTeam);
    }
}

void AthleteHistoryWindow::FillAthletes(const QString& selectAthlete) {
    const bool outer = filling_;
    filling_ = true;
    cmbAthlete->clear();
    const QString team = cmbTeam->currentText();
    if (!team.isEmpty())
        cmbAthlete->addItems(SubFolders(QDir(programFolder_).filePath(team)));
    if (!selectAthlete.isEmpty()) {
        if (cmbAthlete->findText(selectAthlete) < 0)
            cmbAthlete->addItem(selectAthlete);
        cmbAthlete->setCurrentText(selectAthlete);
    } else {
        cmbAthlete->setCurrentIndex(-1);
    }
    filling_ = outer;
}

void AthleteHistoryWindow::ReadFolder(const QString& folder) {
    folder_ = folder;
    lblFolder->setText(QDir::toNativeSeparators(folder));
    std::string error;
    if (!ReadHistoryFolder(PathBytes(folder), &history_, &error)) {
        history_ = {};
        lblSkipped->setText(QStringLiteral("The folder cannot be read: %1")
                                .arg(QString::fromLocal8Bit(error.c_str())));
    } else {
        const QString sets = Counted(history_.sets.size(), "set");
        lblSkipped->setText(history_.skipped.empty()
                                ? sets
                                : sets + QStringLiteral("; ") +
                                      Counted(history_.skipped.size(), "file") +
                                      QStringLiteral(" skipped:"));
    }
    lstSkipped->clear();
    for (const SkippedFile& s : history_.skipped) {
        lstSkipped->addItem(QFileInfo(PathFromBytes(s.path)).fileName() + QStringLiteral(": ") +
                            QString::fromLatin1(s.reason));
    }
    lstSkipped->setVisible(!history_.skipped.empty());

    filling_ = true;
    const QString exercise = cmbExercise->currentText();
    cmbExercise->clear();
    cmbExercise->addItem(kAllExercises);
    for (const std::string& name : ExercisesOf(history_.sets))
        cmbExercise->addItem(FromLatin1(name));
    cmbExercise->setCurrentText(exercise);
    if (!history_.sets.empty()) {
        // The whole history until the coach narrows it.
        dateSince->setDate(QDateOf(history_.sets.back().date));
        dateUntil->setDate(QDateOf(history_.sets.front().date));
    }
    filling_ = false;
    ApplyFilters();
}

void AthleteHistoryWindow::ApplyFilters() {
    if (filling_)
        return;
    DateLimits limits;
    limits.hasSince = chkSince->isChecked();
    limits.since = DateOf(dateSince->date());
    limits.hasUntil = chkUntil->isChecked();
    limits.until = DateOf(dateUntil->date());
    const bool all = cmbExercise->currentIndex() <= 0;
    const std::string exercise = Latin1(cmbExercise->currentText());
    shown_.clear();
    for (const SetSummary& s : history_.sets) {
        if (limits.Admits(s.date) && (all || s.exercise == exercise))
            shown_.push_back(s);
    }
    FillTable();
    DrawTrend();
    FillProfileExercises();
    DrawProfile();
}

void AthleteHistoryWindow::FillTable() {
    tblSets->setUpdatesEnabled(false);
    tblSets->setRowCount(static_cast<int>(shown_.size()));
    int row = 0;
    for (const SetSummary& s : shown_) {
        const QString date = QStringLiteral("%1-%2-%3 %4:%5")
                                 .arg(s.date.year, 4, 10, QLatin1Char('0'))
                                 .arg(s.date.month, 2, 10, QLatin1Char('0'))
                                 .arg(s.date.day, 2, 10, QLatin1Char('0'))
                                 .arg(s.date.hour, 2, 10, QLatin1Char('0'))
                                 .arg(s.date.minute, 2, 10, QLatin1Char('0'));
        const QString cells[] = {date,
                                 FromLatin1(s.exercise),
                                 Number(s.loadKg, 1),
                                 QString::number(s.repetitions),
                                 Number(s.bestVelocity, 3),
                                 Number(s.meanVelocity, 3),
                                 Number(s.lastVelocityLoss, 1),
                                 QFileInfo(PathFromBytes(s.path)).fileName(),
                                 FromLatin1(s.notes)};
        for (int c = 0; c < 9; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c >= 2 && c <= 6)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            tblSets->setItem(row, c, item);
        }
        ++row;
    }
    tblSets->resizeColumnsToContents();
    tblSets->setUpdatesEnabled(true);
}

void AthleteHistoryWindow::DrawTrend() {
    tavrix::DrawTrend(
        *trendPlot, shown_,
        cmbSeries->currentIndex() == 1 ? TrendSeries::PerLoad : TrendSeries::PerExercise,
        UserLocale());
}

void AthleteHistoryWindow::FillProfileExercises() {
    filling_ = true;
    const QString current = cmbProfileExercise->currentText();
    cmbProfileExercise->clear();
    for (const std::string& name : ExercisesOf(shown_))
        cmbProfileExercise->addItem(FromLatin1(name));
    if (cmbProfileExercise->findText(current) >= 0)
        cmbProfileExercise->setCurrentText(current);
    filling_ = false;
}

QString AthleteHistoryWindow::ProfileExercise() const {
    return cmbProfileExercise->currentText();
}

void AthleteHistoryWindow::DrawProfile() {
    const QString exercise = ProfileExercise();
    const double threshold = thresholds_.For(exercise);
    filling_ = true;
    spnThreshold->setValue(threshold);
    filling_ = false;
    spnThreshold->setEnabled(!exercise.isEmpty());
    btnThresholdDefault->setEnabled(thresholds_.IsSet(exercise));
    profile_ = ProfileOf(Latin1(exercise), shown_, threshold);
    tavrix::DrawProfile(*profilePlot, profile_);
    lblProfile->setText(exercise.isEmpty() ? QStringLiteral("No sets.")
                                           : ProfileSummary(profile_, UserLocale()));
}

void AthleteHistoryWindow::ThresholdEdited(double value) {
    const QString exercise = ProfileExercise();
    if (filling_ || exercise.isEmpty())
        return;
    thresholds_.Set(exercise, value);
    DrawProfile();
}

void AthleteHistoryWindow::ThresholdDefault() {
    thresholds_.Forget(ProfileExercise());
    DrawProfile();
}

void AthleteHistoryWindow::ExportTable() {
    FileDialogRequest request;
    request.title = QStringLiteral("Export the table of sets");
    request.folder = folder_;
    request.fileName = QStringLiteral("history.csv");
    request.filter = QStringLiteral("*.csv");
    request.defaultSuffix = QStringLiteral("csv");
    const auto path = prompts_.SaveFileName(request);
    if (!path || path->isEmpty())
        return;
    QString error;
    if (!SaveWhole(*path, SetsCsv(shown_, UserLocale()), &error))
        prompts_.Message(error, MessageIcon::Exclamation);
}

void AthleteHistoryWindow::ExportPlot() {
    const bool profile = tabs->currentIndex() == 2;
    FileDialogRequest request;
    request.title = QStringLiteral("Export the plot");
    request.folder = folder_;
    request.fileName = profile ? QStringLiteral("profile.png") : QStringLiteral("trend.png");
    request.filter = QStringLiteral("PNG image (*.png);;PDF document (*.pdf)");
    request.defaultSuffix = QStringLiteral("png");
    const auto path = prompts_.SaveFileName(request);
    if (!path || path->isEmpty())
        return;
    QString error;
    if (!SavePlot(profile ? *profilePlot : *trendPlot, *path, &error))
        prompts_.Message(error, MessageIcon::Exclamation);
}

}  // namespace tavrix
