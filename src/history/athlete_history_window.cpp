/*
 * Browses one athlete's recorded sets, read either from a team/athlete folder under the program
 * folder or, when a TrainingLog is attached and its box is checked, from the log's asynchronous
 * athletesRead and historyRead answers. Whichever source is used, ShowHistory stores the History,
 * refills the exercise filter and calls ApplyFilters. ApplyFilters rebuilds shown_, and from it
 * the sets table, the trend plot, the load-velocity profile and the readiness tab. The filling_
 * flag is raised around each programmatic change to a list, so the change signals do not start the
 * same refresh again. FillAthletes, FillSessions and FillReadinessLoads restore the flag's earlier
 * value, so they can run inside one another. Saving a rating writes the set's file, updates the
 * history in memory and applies the filters again.
 */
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
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <set>

#include "engine/atomic_file.h"
#include "engine/set_file.h"
#include "files/setup_state.h"
#include "files/text_locale.h"
#include "history/history_export.h"
#include "history/history_plots.h"
#include "history/set_rating_editor.h"
#include "interfaces/prompts.h"
#include "log/training_log.h"

namespace tavrix {

namespace {

// Folders of the program folder that are not teams.
bool IsTeamFolder(const QString& name) {
    // Any other subfolder is listed as a team. FillTeams applies this test only to folder names,
    // not to teams taken from the log.
    return name != QStringLiteral("ini") && name != QStringLiteral("misure_auto");
}

QStringList SubFolders(const QString& folder) {
    // Lists only directories, without "." and "..", sorted by name. A folder that cannot be listed
    // gives an empty list.
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QDate QDateOf(const DateTime& d) {
    // The time of day is dropped.
    return QDate(d.year, d.month, d.day);
}
DateTime DateOf(const QDate& d) {
    // Only year, month and day are given; the other fields take their defaults.
    return {d.year(), d.month(), d.day()};
}

TextLocale UserLocale() {
    return TextLocaleFrom(QLocale());
}

QString Number(double value, int decimals) {
    return QString::fromStdString(FormatFixed(value, decimals, UserLocale()));
}

QString Counted(std::size_t n, const char* thing) {
    // For example, (1, "set") gives "1 set" and (3, "file") gives "3 files"; zero also takes the
    // plural.
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(thing)).arg(n == 1 ? "" : "s");
}

const QString kAllExercises = QStringLiteral("All exercises");
const QString kAllTypes = QStringLiteral("All types");
const QString kUntyped = QStringLiteral("untyped");
const QString kEnDash = QStringLiteral("\u2013");

// This is the column order of tblSets. The header labels in BuildControls and the cells array in
// FillTable follow it, and kSetColumns is the number of columns.
enum SetColumn {
    kDateColumn,
    kExerciseColumn,
    kLoadColumn,
    kRepsColumn,
    kBestColumn,
    kMeanColumn,
    kLossColumn,
    kFileColumn,
    kNotesColumn,
    kTypeColumn,
    kRpeColumn,
    kRirColumn,
    kTagsColumn,
    kSetColumns
};

QString IsoDay(const DateTime& d) {
    // The year is padded to four digits and the month and day to two. The same text is the display
    // and the data of each day in cmbSession.
    return QStringLiteral("%1-%2-%3")
        .arg(d.year, 4, 10, QLatin1Char('0'))
        .arg(d.month, 2, 10, QLatin1Char('0'))
        .arg(d.day, 2, 10, QLatin1Char('0'));
}

// "0.80", or a zone "0.75-1.00" (with an en dash too); a decimal comma is taken as a point.
bool ParseTarget(QString text, double* low, double* high) {
    text = text.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    // After these replacements, "0,75–1,00" reads the same as "0.75-1.00".
    text.replace(QChar(0x2013), QLatin1Char('-'));
    // More than one dash is refused. A leading minus gives an empty first part, which then fails
    // to parse.
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() < 1 || parts.size() > 2)
        return false;
    double v[2] = {};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        // The C locale is used because commas were already turned into points above, whatever the
        // user's locale.
        v[i] = QLocale::c().toDouble(parts[i].trimmed(), &ok);
        // Each value must lie strictly between 0 and 10. The negated comparisons also refuse NaN.
        if (!ok || !(v[i] > 0) || !(v[i] < 10))
            return false;
    }
    *low = v[0];
    *high = parts.size() == 2 ? v[1] : v[0];
    // A zone typed high end first, such as "1.00-0.75", is put in order.
    if (*high < *low)
        std::swap(*low, *high);
    return true;
}

// A set file for a set recorded without one, so its type and rating have a place.
constexpr const char* kEmptySetFile =
    "Rep;MeanVelocity;MeanPropulsiveVelocity;PeakVelocity;MeanPower;PeakPower;VelocityLoss;"
    "CutOff;Notes\r\nSet;;;;;;;;\r\n";

}  // namespace

// The window starts empty: no team or athlete is read until ShowAthlete, SetLog or a choice in the
// lists.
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
    // Sets the object name and returns the same pointer with its own type, so each widget can be
    // named on the line that creates it.
    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    cmbTeam = named(new QComboBox(this), "cmbTeam");
    cmbAthlete = named(new QComboBox(this), "cmbAthlete");
    lblFolder = named(new QLabel(this), "lblFolder");
    chkLog = named(new QCheckBox(QStringLiteral("From the training log"), this), "chkLog");
    // Stays hidden until SetLog attaches a log.
    chkLog->setVisible(false);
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
        // These dates are set before the signals are connected below, so setting them starts no
        // filtering.
        d->setDate(QDate::currentDate());
    }

    auto* chooser = new QHBoxLayout;
    chooser->addWidget(new QLabel(QStringLiteral("Team:"), this));
    chooser->addWidget(cmbTeam, 1);
    chooser->addWidget(new QLabel(QStringLiteral("Athlete:"), this));
    chooser->addWidget(cmbAthlete, 1);
    auto* reload = named(new QPushButton(QStringLiteral("Reload"), this), "btnReload");
    chooser->addWidget(reload);
    chooser->addWidget(chkLog);

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Exercise:"), this));
    filters->addWidget(cmbExercise, 1);
    cmbTypeFilter = named(new QComboBox(this), "cmbTypeFilter");
    // ApplyFilters matches these texts: kAllTypes and kUntyped against the constants, the other
    // three against SetTypeText of each set's type.
    cmbTypeFilter->addItems({kAllTypes, QString::fromLatin1(SetTypeText(SetType::WarmUp)),
                             QString::fromLatin1(SetTypeText(SetType::Test)),
                             QString::fromLatin1(SetTypeText(SetType::Work)), kUntyped});
    edtTagFilter = named(new QLineEdit(this), "edtTagFilter");
    edtTagFilter->setPlaceholderText(QStringLiteral("tag"));
    filters->addWidget(new QLabel(QStringLiteral("Type:"), this));
    filters->addWidget(cmbTypeFilter);
    filters->addWidget(edtTagFilter);
    filters->addWidget(chkSince);
    filters->addWidget(dateSince);
    filters->addWidget(chkUntil);
    filters->addWidget(dateUntil);

    tabs = named(new QTabWidget(this), "tabs");
    tblSets = named(new QTableWidget(this), "tblSets");
    tblSets->setColumnCount(kSetColumns);
    tblSets->setHorizontalHeaderLabels(
        {QStringLiteral("Date"), QStringLiteral("Exercise"), QStringLiteral("Load (kg)"),
         QStringLiteral("Reps"), QStringLiteral("Best velocity (m/s)"),
         QStringLiteral("Mean velocity (m/s)"), QStringLiteral("Last rep loss (%)"),
         QStringLiteral("File"), QStringLiteral("Notes"), QStringLiteral("Type"),
         QStringLiteral("RPE"), QStringLiteral("RIR"), QStringLiteral("Tags")});
    tblSets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblSets->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblSets->verticalHeader()->setVisible(false);
    tblSets->horizontalHeader()->setStretchLastSection(true);
    // Column widths from the first rows: measuring a thousand rows would cost more than the
    // reading of their files.
    tblSets->horizontalHeader()->setResizeContentsPrecision(50);
    tblSets->setSelectionMode(QAbstractItemView::SingleSelection);
    rating = new SetRatingEditor(this);
    rating->setEnabled(false);
    auto* setsPage = new QWidget(this);
    auto* setsLayout = new QVBoxLayout(setsPage);
    setsLayout->addWidget(tblSets, 1);
    setsLayout->addWidget(rating);
    tabs->addTab(setsPage, QStringLiteral("Sets"));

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
    cmbSession = named(new QComboBox(profilePage), "cmbSession");
    spnThreshold = named(new QDoubleSpinBox(profilePage), "spnThreshold");
    spnThreshold->setRange(0, 1.5);
    spnThreshold->setSingleStep(0.01);
    spnThreshold->setDecimals(2);
    spnThreshold->setSuffix(QStringLiteral(" m/s"));
    // The lowest value stands for "no threshold": a lift does not end at 0 m/s.
    spnThreshold->setSpecialValueText(QStringLiteral("none"));
    cmbThresholdScope = named(new QComboBox(profilePage), "cmbThresholdScope");
    // The order matters: ForAthlete reads index 1 as the athlete scope.
    cmbThresholdScope->addItems(
        {QStringLiteral("for this exercise"), QStringLiteral("for this athlete")});
    btnThresholdDefault =
        named(new QPushButton(QStringLiteral("Default"), profilePage), "btnThresholdDefault");
    lblThreshold = named(new QLabel(profilePage), "lblThreshold");
    lblSession = named(new QLabel(profilePage), "lblSession");
    lblProfile = named(new QLabel(profilePage), "lblProfile");
    lblProfile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblOneRm = named(new QLabel(profilePage), "lblOneRm");
    lblOneRm->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblOneRm->setWordWrap(true);
    edtTarget = named(new QLineEdit(profilePage), "edtTarget");
    edtTarget->setPlaceholderText(QStringLiteral("0.80 or 0.75-1.00"));
    edtTarget->setMaximumWidth(140);
    lblTarget = named(new QLabel(profilePage), "lblTarget");
    lblTarget->setTextInteractionFlags(Qt::TextSelectableByMouse);
    profilePlot = named(new QCustomPlot(profilePage), "profilePlot");
    auto* profileBar = new QHBoxLayout;
    profileBar->addWidget(new QLabel(QStringLiteral("Exercise:"), profilePage));
    profileBar->addWidget(cmbProfileExercise, 1);
    profileBar->addWidget(new QLabel(QStringLiteral("Sets:"), profilePage));
    profileBar->addWidget(cmbSession, 1);
    auto* thresholdBar = new QHBoxLayout;
    thresholdBar->addWidget(new QLabel(QStringLiteral("Minimum velocity threshold:"), profilePage));
    thresholdBar->addWidget(spnThreshold);
    thresholdBar->addWidget(cmbThresholdScope);
    thresholdBar->addWidget(btnThresholdDefault);
    thresholdBar->addWidget(lblThreshold, 1);
    auto* targetBar = new QHBoxLayout;
    targetBar->addWidget(new QLabel(QStringLiteral("Target velocity (m/s):"), profilePage));
    targetBar->addWidget(edtTarget);
    targetBar->addWidget(lblTarget, 1);
    auto* profileLayout = new QVBoxLayout(profilePage);
    profileLayout->addLayout(profileBar);
    profileLayout->addLayout(thresholdBar);
    profileLayout->addWidget(lblSession);
    profileLayout->addWidget(lblProfile);
    profileLayout->addWidget(lblOneRm);
    profileLayout->addLayout(targetBar);
    profileLayout->addWidget(profilePlot, 1);
    tabs->addTab(profilePage, QStringLiteral("Load-velocity profile"));

    auto* readinessPage = new QWidget(this);
    cmbReadinessExercise = named(new QComboBox(readinessPage), "cmbReadinessExercise");
    cmbReadinessLoad = named(new QComboBox(readinessPage), "cmbReadinessLoad");
    lblReadiness = named(new QLabel(readinessPage), "lblReadiness");
    lblReadiness->setWordWrap(true);
    lblReadiness->setTextInteractionFlags(Qt::TextSelectableByMouse);
    readinessPlot = named(new QCustomPlot(readinessPage), "readinessPlot");
    auto* readinessBar = new QHBoxLayout;
    readinessBar->addWidget(new QLabel(QStringLiteral("Exercise:"), readinessPage));
    readinessBar->addWidget(cmbReadinessExercise, 1);
    readinessBar->addWidget(new QLabel(QStringLiteral("Warm-up load (kg):"), readinessPage));
    readinessBar->addWidget(cmbReadinessLoad);
    auto* readinessLayout = new QVBoxLayout(readinessPage);
    readinessLayout->addLayout(readinessBar);
    readinessLayout->addWidget(lblReadiness);
    readinessLayout->addWidget(readinessPlot, 1);
    tabs->addTab(readinessPage, QStringLiteral("Readiness"));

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
        // A new team refills the athletes with none chosen, so no history is read until an athlete
        // is picked.
        if (!filling_)
            FillAthletes({});
    });
    connect(cmbAthlete, &QComboBox::currentTextChanged, this, [this](const QString& athlete) {
        // An empty choice reads nothing.
        if (!filling_ && !athlete.isEmpty())
            ReadSelectedAthlete();
    });
    connect(chkLog, &QCheckBox::toggled, this, [this] {
        // The current team and athlete are carried across the switch of source. FillTeams and
        // FillAthletes add them back when the new source does not list them.
        const QString team = cmbTeam->currentText(), athlete = cmbAthlete->currentText();
        filling_ = true;
        FillTeams(team);
        FillAthletes(athlete);
        filling_ = false;
        if (ReadsLog())
            log_->RequestAthletes();
        if (!athlete.isEmpty())
            ReadSelectedAthlete();
    });
    connect(reload, &QPushButton::clicked, this, &AthleteHistoryWindow::Reload);
    // These call ApplyFilters directly. Its own filling_ check stops it while ShowHistory sets the
    // dates.
    for (QCheckBox* c : {chkSince, chkUntil})
        connect(c, &QCheckBox::toggled, this, &AthleteHistoryWindow::ApplyFilters);
    for (QDateEdit* d : {dateSince, dateUntil})
        connect(d, &QDateEdit::dateChanged, this, &AthleteHistoryWindow::ApplyFilters);
    connect(cmbExercise, &QComboBox::currentTextChanged, this, [this] {
        if (!filling_)
            ApplyFilters();
    });
    connect(cmbTypeFilter, &QComboBox::currentIndexChanged, this,
            &AthleteHistoryWindow::ApplyFilters);
    connect(edtTagFilter, &QLineEdit::textChanged, this, &AthleteHistoryWindow::ApplyFilters);
    // A new selection in the table shows that set's type and rating in the editor below.
    connect(tblSets, &QTableWidget::itemSelectionChanged, this,
            &AthleteHistoryWindow::ShowSelectedRating);
    connect(rating, &SetRatingEditor::SaveRequested, this, &AthleteHistoryWindow::SaveRating);
    connect(cmbSession, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            DrawProfile();
    });
    connect(cmbThresholdScope, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            DrawProfile();
    });
    connect(edtTarget, &QLineEdit::textChanged, this, &AthleteHistoryWindow::ShowTarget);
    connect(cmbReadinessExercise, &QComboBox::currentTextChanged, this, [this] {
        if (!filling_)
            FillReadinessLoads();
    });
    connect(cmbReadinessLoad, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            DrawReadiness();
    });
    connect(cmbSeries, &QComboBox::currentIndexChanged, this, &AthleteHistoryWindow::DrawTrend);
    connect(cmbProfileExercise, &QComboBox::currentTextChanged, this, [this] {
        // The days offered depend on the exercise, so they are rebuilt before the profile is
        // drawn.
        if (filling_)
            return;
        FillSessions();
        DrawProfile();
    });
    // ThresholdEdited checks filling_ itself, which DrawProfile raises while it puts the threshold
    // in force into the box.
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
    // The folder counts as a team folder only when its parent's parent is the program folder, as
    // in program/team/athlete. Otherwise no team is preselected.
    const bool inProgramFolder =
        QDir::cleanPath(info.dir().absolutePath() + QStringLiteral("/..")) ==
        QDir::cleanPath(QDir(programFolder_).absolutePath());
    filling_ = true;
    // FillTeams does not raise filling_ itself, so it is raised here. Otherwise the team change
    // would make cmbTeam's handler refill the athletes with none chosen.
    FillTeams(inProgramFolder ? team : QString());
    filling_ = false;
    if (inProgramFolder) {
        filling_ = true;
        FillAthletes(info.fileName());
        filling_ = false;
    }
    if (ReadsLog()) {
        // The log knows the athlete by team and name, whatever folder holds the files.
        filling_ = true;
        // The team and athlete are selected even when the log does not list them, because
        // FillTeams and FillAthletes add missing names.
        FillTeams(team);
        FillAthletes(info.fileName());
        filling_ = false;
        ReadSelectedAthlete();
        return;
    }
    // A folder outside the teams is still read; the lists just do not name it.
    ReadFolder(athleteFolder);
}

void AthleteHistoryWindow::Reload() {
    if (ReadsLog()) {
        // Reading from the log, both the athlete list and the chosen athlete's history are asked
        // for again. Otherwise the last folder read is read again, and nothing happens before the
        // first read.
        log_->RequestAthletes();
        if (!cmbAthlete->currentText().isEmpty())
            ReadSelectedAthlete();
        return;
    }
    if (!folder_.isEmpty())
        ReadFolder(folder_);
}

void AthleteHistoryWindow::SetLog(TrainingLog* log, bool useIt) {
    if (log_ != nullptr)
        disconnect(log_, nullptr, this, nullptr);
    log_ = log;
    chkLog->setVisible(log_ != nullptr);
    if (log_ == nullptr) {
        // Unchecking fires the box's toggled handler, which rebuilds the lists from the folders.
        chkLog->setChecked(false);
        return;
    }
    connect(log_, &TrainingLog::athletesRead, this, &AthleteHistoryWindow::TakeLogAthletes);
    connect(log_, &TrainingLog::historyRead, this, &AthleteHistoryWindow::TakeLogHistory);
    log_->RequestAthletes();
    // If the box is already in the state asked for, no toggled signal follows. TakeLogAthletes
    // then rebuilds the lists when the log answers.
    chkLog->setChecked(useIt);
}

bool AthleteHistoryWindow::ReadsLog() const {
    return log_ != nullptr && chkLog->isChecked();
}

void AthleteHistoryWindow::ReadSelectedAthlete() {
    const QString team = cmbTeam->currentText(), athlete = cmbAthlete->currentText();
    if (ReadsLog()) {
        // The label says "reading..." until TakeLogHistory replaces it with the answer.
        lblFolder->setText(QStringLiteral("Training log: %1 / %2 (reading...)").arg(team, athlete));
        log_->RequestHistory(team, athlete);
    } else {
        // The folder read is program folder/team/athlete.
        ReadFolder(QDir(programFolder_).filePath(team + '/' + athlete));
    }
}

void AthleteHistoryWindow::TakeLogAthletes(const std::vector<TeamAthlete>& athletes,
                                           const QString& error) {
    if (!error.isEmpty())
        return;  // the history's own answer says why
    // The list is stored even while folders are read, so checking the box later can list the log's
    // teams at once.
    logAthletes_ = athletes;
    if (!ReadsLog())
        return;
    const QString team = cmbTeam->currentText(), athlete = cmbAthlete->currentText();
    filling_ = true;
    FillTeams(team);
    FillAthletes(athlete);
    filling_ = false;
}

void AthleteHistoryWindow::TakeLogHistory(const QString& team, const QString& athlete,
                                          const History& history, const QString& error) {
    // An answer to an earlier choice is passed over.
    if (!ReadsLog() || team != cmbTeam->currentText() || athlete != cmbAthlete->currentText())
        return;
    // folder_ still names the athlete's folder under the program folder, which thresholds, the
    // export dialogs and the plot titles use.
    folder_ = QDir(programFolder_).filePath(team + '/' + athlete);
    // A non-empty error makes ShowHistory empty the history and show the reason.
    ShowHistory(QStringLiteral("Training log: %1 / %2").arg(team, athlete), history,
                error.isEmpty() ? QString()
                                : QStringLiteral("The training log cannot be read: %1").arg(error));
}

void AthleteHistoryWindow::FillTeams(const QString& selectTeam) {
    cmbTeam->clear();
    // Without a program folder there are no teams to list; an empty path would be the
    // working folder.
    QStringList teams = programFolder_.isEmpty() ? QStringList() : SubFolders(programFolder_);
    if (ReadsLog()) {
        // Teams come from the log in the order it lists athletes, with duplicates removed.
        teams.clear();
        for (const TeamAthlete& a : logAthletes_)
            teams << a.team;
        teams.removeDuplicates();
    }
    for (const QString& team : teams) {
        // Names from the log are all kept; only folder names are checked against ini and
        // misure_auto.
        if (ReadsLog() || IsTeamFolder(team))
            cmbTeam->addItem(team);
    }
    // A team that is not listed is added so the choice survives. setCurrentText emits
    // currentTextChanged, and callers raise filling_ so that cmbTeam's handler does not run.
    if (!selectTeam.isEmpty()) {
        if (cmbTeam->findText(selectTeam) < 0)
            cmbTeam->addItem(selectTeam);
        cmbTeam->setCurrentText(selectTeam);
    }
}

void AthleteHistoryWindow::FillAthletes(const QString& selectAthlete) {
    // The earlier value is restored rather than cleared, so a caller that raised filling_ still
    // has it raised afterwards.
    const bool outer = filling_;
    filling_ = true;
    cmbAthlete->clear();
    const QString team = cmbTeam->currentText();
    if (ReadsLog()) {
        for (const TeamAthlete& a : logAthletes_) {
            if (a.team == team)
                cmbAthlete->addItem(a.athlete);
        }
    } else if (!team.isEmpty()) {
        cmbAthlete->addItems(SubFolders(QDir(programFolder_).filePath(team)));
    }
    if (!selectAthlete.isEmpty()) {
        if (cmbAthlete->findText(selectAthlete) < 0)
            cmbAthlete->addItem(selectAthlete);
        cmbAthlete->setCurrentText(selectAthlete);
    } else {
        // No athlete is chosen, so the empty text makes cmbAthlete's handler read nothing.
        cmbAthlete->setCurrentIndex(-1);
    }
    filling_ = outer;
}

void AthleteHistoryWindow::ReadFolder(const QString& folder) {
    if (folder != folder_)
        scopeExercise_.clear();  // another athlete: show where their thresholds are kept
    // folder_ is set before reading, so Reload retries this folder even after a failed read.
    folder_ = folder;
    History history;
    std::string error;
    const bool read = ReadHistoryFolder(PathBytes(folder), &history, &error);
    // The history is shown even when reading fails; ShowHistory then empties it and shows the
    // error.
    ShowHistory(QDir::toNativeSeparators(folder), history,
                read ? QString()
                     : QStringLiteral("The folder cannot be read: %1")
                           .arg(QString::fromLocal8Bit(error.c_str())));
}

void AthleteHistoryWindow::ShowHistory(const QString& source, const History& history,
                                       const QString& error) {
    lblFolder->setText(source);
    history_ = history;
    if (!error.isEmpty()) {
        // On any error the history is emptied, so the previous athlete's sets do not stay on
        // screen.
        history_ = {};
        lblSkipped->setText(error);
    } else {
        const QString sets = Counted(history_.sets.size(), "set");
        // This gives text such as "12 sets; 2 files skipped:", with the skipped file names and
        // reasons in the list below.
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

    // Raised so that the exercise list and the date edits do not each run ApplyFilters while they
    // are refilled; it runs once at the end.
    filling_ = true;
    const QString exercise = cmbExercise->currentText();
    cmbExercise->clear();
    cmbExercise->addItem(kAllExercises);
    for (const std::string& name : ExercisesOf(history_.sets))
        cmbExercise->addItem(FromLatin1(name));
    // If this history lacks the earlier exercise, the first item, All exercises, stays chosen.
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
    // Index 0 is All exercises; -1, for an empty list, also means every exercise.
    const bool all = cmbExercise->currentIndex() <= 0;
    const std::string exercise = Latin1(cmbExercise->currentText());
    const QString type = cmbTypeFilter->currentText();
    const std::string tag = Latin1(edtTagFilter->text());
    auto typeAdmits = [&](const SetAnnotation& a) {
        if (type == kAllTypes)
            return true;
        if (type == kUntyped)
            return a.type == SetType::None;
        return type == QString::fromLatin1(SetTypeText(a.type));
    };
    // shown_ keeps the order of history_.sets. Every tab and both exports read from it.
    shown_.clear();
    for (const SetSummary& s : history_.sets) {
        if (limits.Admits(s.date) && (all || s.exercise == exercise) && typeAdmits(s.annotation) &&
            s.annotation.HasTag(tag))
            shown_.push_back(s);
    }
    FillTable();
    DrawTrend();
    // The profile exercises must be filled before FillSessions, which reads the chosen exercise to
    // find its days.
    FillProfileExercises();
    FillSessions();
    DrawProfile();
    // The readiness exercise is refilled under filling_, keeping the earlier choice when it is
    // still listed. Otherwise the first exercise stays chosen.
    filling_ = true;
    const QString readinessExercise = cmbReadinessExercise->currentText();
    cmbReadinessExercise->clear();
    for (const std::string& name : ExercisesOf(shown_))
        cmbReadinessExercise->addItem(FromLatin1(name));
    if (cmbReadinessExercise->findText(readinessExercise) >= 0)
        cmbReadinessExercise->setCurrentText(readinessExercise);
    filling_ = false;
    // This call also redraws the readiness plot.
    FillReadinessLoads();
}

void AthleteHistoryWindow::FillTable() {
    // Repainting is held off while up to thousands of items are created.
    tblSets->setUpdatesEnabled(false);
    // setRowCount drops rows beyond the new count. setItem then replaces the items of the rows
    // that remain.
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
                                 FromLatin1(s.notes),
                                 QString::fromLatin1(SetTypeText(s.annotation.type)),
                                 s.annotation.rpe ? Number(*s.annotation.rpe, 1) : QString(),
                                 s.annotation.rir ? QString::number(*s.annotation.rir) : QString(),
                                 FromLatin1(s.annotation.tags)};
        for (int c = 0; c < kSetColumns; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Load through last rep loss, plus RPE and RIR, are right-aligned. The range test
            // depends on the enum's order.
            if ((c >= kLoadColumn && c <= kLossColumn) || c == kRpeColumn || c == kRirColumn)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            tblSets->setItem(row, c, item);
        }
        ++row;
    }
    tblSets->resizeColumnsToContents();
    tblSets->setUpdatesEnabled(true);
    // After a refill the selected row may hold another set, so the rating editor is shown again
    // from the current selection.
    ShowSelectedRating();
}

void AthleteHistoryWindow::DrawTrend() {
    // Index 1 of cmbSeries gives one series per exercise and load.
    tavrix::DrawTrend(
        *trendPlot, shown_,
        cmbSeries->currentIndex() == 1 ? TrendSeries::PerLoad : TrendSeries::PerExercise,
        UserLocale());
}

void AthleteHistoryWindow::FillProfileExercises() {
    // Raised so that cmbProfileExercise's handler does not run FillSessions and DrawProfile here;
    // ApplyFilters calls both right after.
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

bool AthleteHistoryWindow::ForAthlete() const {
    // Index 1 is "for this athlete".
    return cmbThresholdScope->currentIndex() == 1;
}

void AthleteHistoryWindow::FillSessions() {
    const bool outer = filling_;
    filling_ = true;
    // The earlier choice is found again by its data ("latest", a day's text, or "all"). Otherwise
    // the first item, the latest day with three loads, is chosen.
    const QString current = cmbSession->currentData().toString();
    cmbSession->clear();
    cmbSession->addItem(QStringLiteral("Latest day with three loads"), QStringLiteral("latest"));
    for (const DateTime& day : ProfileDays(Latin1(ProfileExercise()), shown_))
        cmbSession->addItem(IsoDay(day), IsoDay(day));
    cmbSession->addItem(QStringLiteral("Every set shown (best at each load)"),
                        QStringLiteral("all"));
    const int keep = cmbSession->findData(current);
    cmbSession->setCurrentIndex(keep >= 0 ? keep : 0);
    filling_ = outer;
}

void AthleteHistoryWindow::DrawProfile() {
    const QString exercise = ProfileExercise();
    // The threshold in force is looked up again on every draw, so a change in either scope shows
    // at once.
    threshold_ = thresholds_.For(folder_, exercise);
    filling_ = true;
    // No value shows 0, the "none" text at the box's minimum. filling_ stops ThresholdEdited from
    // storing it back.
    spnThreshold->setValue(threshold_.value.value_or(0));
    // For another exercise, the scope shows where its threshold in force is kept; then it
    // stays as the coach picks it.
    if (exercise != scopeExercise_) {
        scopeExercise_ = exercise;
        cmbThresholdScope->setCurrentIndex(threshold_.source == ThresholdSource::Athlete ? 1 : 0);
    }
    filling_ = false;
    spnThreshold->setEnabled(!exercise.isEmpty());
    // The athlete scope needs a folder. Without one, ThresholdEdited stores an edit for the
    // exercise.
    cmbThresholdScope->setEnabled(!exercise.isEmpty() && !folder_.isEmpty());
    // Default is enabled only when the chosen scope holds a value of its own to forget.
    btnThresholdDefault->setEnabled(ForAthlete() ? thresholds_.IsSetForAthlete(folder_, exercise)
                                                 : thresholds_.IsSetForExercise(exercise));
    lblThreshold->setText(
        exercise.isEmpty() ? QString()
        : threshold_.value
            ? QStringLiteral("In force: %1 m/s, %2")
                  .arg(Number(*threshold_.value, 2), ThresholdSourceText(threshold_.source))
            : QStringLiteral("No threshold for this exercise: set one to see the 1RM."));

    SessionChoice choice;
    const QString session = cmbSession->currentData().toString();
    // A choice that cannot be parsed falls back to a default SessionChoice.
    if (!ParseSessionChoice(session.toStdString(), &choice))
        choice = {};
    // profile_ is kept for ShowTarget and for ExportPlot's title and set list.
    profile_ = ProfileOf(Latin1(exercise), shown_, threshold_.value, choice);
    tavrix::DrawProfile(*profilePlot, profile_);
    if (exercise.isEmpty()) {
        lblSession->clear();
        lblProfile->setText(QStringLiteral("No sets."));
        lblOneRm->clear();
    } else {
        lblSession->setText(ProfileSource(profile_));
        QStringList files;
        for (const std::string& path : profile_.setPaths)
            files << QFileInfo(PathFromBytes(path)).fileName();
        // The tooltip lists the file names of the sets the profile was fitted from, one per line.
        lblSession->setToolTip(files.join(QLatin1Char('\n')));
        lblProfile->setText(ProfileSummary(profile_, UserLocale()));
        lblOneRm->setText(OneRmSummary(profile_, UserLocale()));
        // An extrapolated 1RM is shown in amber.
        lblOneRm->setStyleSheet(profile_.extrapolated ? QStringLiteral("color: #b45309")
                                                      : QString());
    }
    // Any target already typed is worked out again against the new profile.
    ShowTarget();
}

void AthleteHistoryWindow::ShowTarget() {
    double low = 0, high = 0;
    // An empty box, or no exercise, clears the answer without showing a hint.
    if (edtTarget->text().trimmed().isEmpty() || ProfileExercise().isEmpty()) {
        lblTarget->clear();
        return;
    }
    if (!ParseTarget(edtTarget->text(), &low, &high)) {
        lblTarget->setText(QStringLiteral("a velocity in m/s, or two for a zone"));
        return;
    }
    // The en dash joins the two ends when a zone is given.
    lblTarget->setText(QString::fromStdString(
        TargetText(profile_, low, high, UserLocale(), kEnDash.toStdString())));
}

void AthleteHistoryWindow::ThresholdEdited(double value) {
    const QString exercise = ProfileExercise();
    if (filling_ || exercise.isEmpty())
        return;
    // Down to "none" is the same as the default of the chosen scope.
    if (!(value > 0)) {
        ThresholdDefault();
        return;
    }
    // Without a folder, a value typed in the athlete scope is stored for the exercise instead.
    if (ForAthlete() && !folder_.isEmpty()) {
        QString error;
        if (!thresholds_.SetForAthlete(folder_, exercise, value, &error))
            prompts_.Message(error, MessageIcon::Exclamation);
    } else {
        thresholds_.SetForExercise(exercise, value);
    }
    DrawProfile();
}

void AthleteHistoryWindow::ThresholdDefault() {
    const QString exercise = ProfileExercise();
    // Forgets only the value of the chosen scope; a value kept in the other scope may then be in
    // force.
    if (ForAthlete() && !folder_.isEmpty()) {
        QString error;
        if (!thresholds_.ForgetForAthlete(folder_, exercise, &error))
            prompts_.Message(error, MessageIcon::Exclamation);
        // What is in force now may be kept for the exercise: show that scope.
        filling_ = true;
        // The index is set under filling_, so the scope box's handler does not draw; DrawProfile
        // runs once below.
        cmbThresholdScope->setCurrentIndex(0);
        filling_ = false;
    } else {
        thresholds_.ForgetForExercise(exercise);
    }
    DrawProfile();
}

void AthleteHistoryWindow::FillReadinessLoads() {
    const bool outer = filling_;
    filling_ = true;
    const QString current = cmbReadinessLoad->currentText();
    cmbReadinessLoad->clear();
    const std::string exercise = Latin1(cmbReadinessExercise->currentText());
    std::map<long long, int> sessions;  // by load in tenths, the days with a set at it
    // Holds each load and day pair once, so several sets at one load on one day count as one
    // session.
    std::set<std::pair<long long, long long>> seen;
    for (const SetSummary& s : shown_) {
        if (s.exercise != exercise)
            continue;
        // Loads are whole tenths of a kilogram: 60.04 and 59.96 kg both round to 600 and share an
        // entry.
        const long long load = std::llround(s.loadKg * 10);
        if (seen.insert({load, DayNumber(s.date)}).second)
            ++sessions[load];
    }
    // The load of most sessions first: the warm-up load a coach uses every day.
    std::vector<std::pair<long long, int>> loads(sessions.begin(), sessions.end());
    // The stable sort keeps the map's ascending loads among equal counts. For example, 40 kg on 3
    // days, 50 kg on 5 and 60 kg on 3 are listed as 50, 40, 60.
    std::stable_sort(loads.begin(), loads.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [load, count] : loads)
        cmbReadinessLoad->addItem(Number(static_cast<double>(load) / 10.0, 1),
                                  static_cast<double>(load) / 10.0);
    // The earlier load is kept when it is still listed; otherwise the first item, the load of most
    // sessions, is chosen.
    if (cmbReadinessLoad->findText(current) >= 0)
        cmbReadinessLoad->setCurrentText(current);
    filling_ = outer;
    DrawReadiness();
}

void AthleteHistoryWindow::DrawReadiness() {
    const std::string exercise = Latin1(cmbReadinessExercise->currentText());
    const double load = cmbReadinessLoad->currentData().toDouble();
    // With no loads listed, nothing is computed and the plot is drawn empty.
    readiness_ = cmbReadinessLoad->count() ? ReadinessOf(exercise, load, shown_)
                                           : std::vector<ReadinessSession>();
    tavrix::DrawReadiness(*readinessPlot, readiness_);
    if (readiness_.empty()) {
        lblReadiness->setText(QStringLiteral("No sets."));
        return;
    }
    const ReadinessSession& last = readiness_.back();
    lblReadiness->setText(QString::fromLatin1(
        ReadinessSentence(last, load, static_cast<int>(readiness_.size()) - 1, UserLocale())));
    // A flagged last session is shown in amber.
    lblReadiness->setStyleSheet(last.Flagged() ? QStringLiteral("color: #b45309") : QString());
}

void AthleteHistoryWindow::ShowSelectedRating() {
    const QList<QTableWidgetItem*> selected = tblSets->selectedItems();
    // With single selection of whole rows, the first selected item gives the row. Table rows map
    // one to one onto shown_.
    const int row = selected.isEmpty() ? -1 : selected.front()->row();
    if (row < 0 || row >= static_cast<int>(shown_.size())) {
        rating->setEnabled(false);
        rating->Show({});
        return;
    }
    rating->setEnabled(true);
    rating->Show(shown_[static_cast<std::size_t>(row)].annotation);
}

void AthleteHistoryWindow::SaveRating(const SetAnnotation& annotation) {
    const QList<QTableWidgetItem*> selected = tblSets->selectedItems();
    const int row = selected.isEmpty() ? -1 : selected.front()->row();
    if (row < 0 || row >= static_cast<int>(shown_.size()))
        return;
    const std::string path = shown_[static_cast<std::size_t>(row)].path;
    const std::string setFile = SetFilePathFor(path);
    std::string error;
    bool saved = false;
    // A set that has its own file is annotated in place. Otherwise a new file is built from
    // kEmptySetFile with the annotation and written atomically.
    if (shown_[static_cast<std::size_t>(row)].hasSetFile) {
        saved = AnnotateSetFile(setFile, annotation, &error);
    } else if (auto text = AnnotateSetFileText(kEmptySetFile, annotation, &error)) {
        saved = WriteFileAtomically(setFile, *text, &error);
    }
    if (!saved) {
        prompts_.Message(QStringLiteral("The set's type and rating cannot be kept in %1: %2")
                             .arg(QDir::toNativeSeparators(PathFromBytes(setFile)),
                                  QString::fromLocal8Bit(error.c_str())),
                         MessageIcon::Exclamation);
        return;
    }
    // Every summary with this path is updated in memory, with its tags cleaned. hasSetFile becomes
    // true so the next save annotates the file in place.
    for (SetSummary& s : history_.sets) {
        if (s.path == path) {
            s.annotation = annotation;
            s.annotation.tags = CleanTags(annotation.tags);
            s.hasSetFile = true;
        }
    }
    // Applying the filters rebuilds shown_ and the table, which loses the selection; the loop
    // below finds the set again.
    ApplyFilters();
    // The same set stays selected when the filters still show it.
    for (std::size_t r = 0; r < shown_.size(); ++r) {
        if (shown_[r].path == path)
            tblSets->selectRow(static_cast<int>(r));
    }
}

void AthleteHistoryWindow::ExportTable() {
    FileDialogRequest request;
    request.title = QStringLiteral("Export the table of sets");
    // The dialog opens in the athlete's folder.
    request.folder = folder_;
    request.fileName = QStringLiteral("history.csv");
    request.filter = QStringLiteral("*.csv");
    request.defaultSuffix = QStringLiteral("csv");
    const auto path = prompts_.SaveFileName(request);
    // A cancelled dialog or an empty name does nothing.
    if (!path || path->isEmpty())
        return;
    QString error;
    // Only the sets that pass the filters are exported, not the whole history.
    if (!SaveWhole(*path, SetsCsv(shown_, UserLocale()), &error))
        prompts_.Message(error, MessageIcon::Exclamation);
}

void AthleteHistoryWindow::ExportPlot() {
    // Tab indexes follow the order of addTab in BuildControls: 0 sets, 1 trend, 2 profile, 3
    // readiness. From the sets tab the trend plot is exported.
    const bool profile = tabs->currentIndex() == 2;
    const bool readiness = tabs->currentIndex() == 3;
    FileDialogRequest request;
    request.title = QStringLiteral("Export the plot");
    request.folder = folder_;
    request.fileName = profile     ? QStringLiteral("profile.png")
                       : readiness ? QStringLiteral("readiness.png")
                                   : QStringLiteral("trend.png");
    request.filter = QStringLiteral("PNG image (*.png);;PDF document (*.pdf)");
    request.defaultSuffix = QStringLiteral("png");
    const auto path = prompts_.SaveFileName(request);
    if (!path || path->isEmpty())
        return;
    // The athlete's name is the last part of folder_.
    const QString athlete = QFileInfo(folder_).fileName();
    QString title;
    if (profile) {
        // The sets the line comes from, and its equation, R², 1RM and interval, go with it.
        std::vector<SetSummary> sets;
        // The title is given only the shown sets whose paths the profile used, in the order of
        // shown_.
        for (const SetSummary& s : shown_) {
            if (std::find(profile_.setPaths.begin(), profile_.setPaths.end(), s.path) !=
                profile_.setPaths.end())
                sets.push_back(s);
        }
        title =
            PlotTitle(QStringLiteral("Load-velocity profile"), athlete, ProfileExercise(), sets) +
            QLatin1Char('\n') + ProfileSummary(profile_, UserLocale()) + QStringLiteral("  ") +
            OneRmSummary(profile_, UserLocale());
    } else if (readiness) {
        title = PlotTitle(QStringLiteral("Readiness"), athlete, ProfileExercise(), {});
    } else {
        // The exercise is named only when one is chosen; All exercises gives an empty name.
        title = PlotTitle(QStringLiteral("Best mean velocity"), athlete,
                          cmbExercise->currentIndex() <= 0 ? QString() : cmbExercise->currentText(),
                          shown_);
    }
    QString error;
    // The plot saved is the one on the tab in view, with the title built above.
    if (!SavePlot(profile     ? *profilePlot
                  : readiness ? *readinessPlot
                              : *trendPlot,
                  *path, title, &error))
        prompts_.Message(error, MessageIcon::Exclamation);
}

}  // namespace tavrix
