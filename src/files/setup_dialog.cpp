/*
 * A Qt dialog that sets up a test: one row per setting, each a list of remembered entries with New
 * and Delete buttons, plus a notes box and fields for body mass and body share. LoadFromStores
 * saves the set-up in force, fills the lists from the lists file and from the team's athlete
 * folders, and selects the stored positions. Picking a team or an athlete then browses, reading
 * other athletes' configurations as it goes. Typed body masses and shares are kept per athlete and
 * per exercise until OK, which checks names, maximum speed and body entries, makes folders, and
 * only then writes the test parameters, axis range, last set-up and configuration. Cancel, or any
 * other reject, puts the saved set-up back.
 */
#include "files/setup_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>
#include <vector>

#include "files/athlete_body_store.h"
#include "files/body_share_store.h"
#include "files/folder_names.h"
#include "files/last_setup_store.h"
#include "files/numeric_entry.h"

namespace tavrix {

namespace {

// Caption and tooltip of one dialog row.
struct RowText {
    const char* caption;
    const char* tooltip;  // of the list; of the notes box in the last row
};

// Indexed by row number, so the order must follow kTeamRow 0 up to kMinShiftRow 7, with the notes
// row last; the blanks inside captions line them up in the plain-text labels, and RowName removes
// them when a row is named in a message.
constexpr RowText kRowTexts[kSetupRows] = {
    {"Team", nullptr},
    {"Athlete ID", "Insert first name and second name"},
    {"Load             (Kg)", "Enter load lifted by the athlete"},
    {"Exercise ID", "Enter identifier of the type of exercise"},
    {"Maximum speed (mm/s)",
     "Enter the value of maximum speed, related with the above load, Which Will be lifted "
     "during the exercise"},
    {"Upper Limit   (%)", "Enter percentage of Vmax above which will activate an alarm"},
    {"Lower Limit   (%)", "Enter percentage of Vmax value below which will activate an alarm"},
    {"Minimum shift width(mm)", "Enter permissible value of shift to consider valid the exercise"},
    {"Notes", "Enter any general notes"},
};

const QString kNewValuePrompt = QStringLiteral("New value:");
const QString kNotPositive = QStringLiteral("Only numeric positve value can be entered!");
// %1 is filled with RowName of the row whose entry had more places than RowDecimals allows.
const QString kOneDecimal = QStringLiteral("%1 keeps one decimal: enter the value to 0.1.");
const QString kTeamNeeded = QStringLiteral("Choose a team for the athlete.");
const QString kBodyMassCaption = QStringLiteral("Body mass (kg)");
const QString kBodyShareCaption = QStringLiteral("Body share (%)");
// %1 is the athlete's name from the typed-mass key; kBodyShareRefused takes the exercise name the
// same way.
const QString kBodyMassRefused = QStringLiteral(
    "Body mass (kg) of %1: enter the athlete's mass to 0.1 kg, or leave it empty when it is not "
    "known.");
const QString kBodyShareRefused = QStringLiteral(
    "Body share (%) of %1: enter the part of the body mass that moves with the bar, from 0 to "
    "100 %, to 0.1 %.");
const QString kVmaxNeeded = QStringLiteral(
    "Choose the Maximum speed (mm/s) of the test: the speed graphs, the speed bar "
    "and its MAX and MIN marks are scaled to it.");

// Row numbers in the order of kRowTexts; they index rows_ through Index, state.ListPos and
// SetupLists.
constexpr int kTeamRow = 0, kAthleteRow = 1, kLoadRow = 2, kExerciseRow = 3, kVmaxRow = 4,
              kUpperRow = 5, kLowerRow = 6, kMinShiftRow = 7;

// Places a numeric row keeps: a load goes up by fractional plates and a limit may sit at 92.5 %,
// both to the one decimal the repetitions file writes; speeds and shifts are whole mm/s and mm.
int RowDecimals(int row) {
    // The result is the number of places PositiveEntryText allows in AddListEntry: 1 for Load,
    // Upper and Lower Limit, 0 for Maximum speed and Minimum shift width.
    return row == kLoadRow || row == kUpperRow || row == kLowerRow ? 1 : 0;
}

// A row's caption without the blanks that line the captions up, to name the row in a text.
QString RowName(int row) {
    // simplified() trims the ends and folds each run of blanks to one, so "Load             (Kg)"
    // becomes "Load (Kg)".
    return QString::fromLatin1(kRowTexts[row].caption).simplified();
}

// What the speed bar's colours mean for the limits picked; blank until all three are.
QString BandHelpText(double vmax, double upperPct, double lowerPct) {
    const QString meaning = QStringLiteral(
        "The speed bar turns green when a repetition's mean lifting speed lies between the "
        "Lower and the Upper Limit, both in % of the Maximum speed; red below, yellow above.");
    // Any of the three not above zero, NaN included, leaves only the general meaning, without the
    // band in mm/s.
    if (!(vmax > 0 && upperPct > 0 && lowerPct > 0))
        return meaning;
    const QLocale locale;
    // Example: Vmax 1000, Lower 80 and Upper 110 give green from 800 to 1100 mm/s, each bound
    // rounded to a whole mm/s.
    return meaning + QStringLiteral(" Here: green from %1 to %2 mm/s.")
                         .arg(locale.toString(qRound(vmax * lowerPct / 100.0)),
                              locale.toString(qRound(vmax * upperPct / 100.0)));
}

// Window measures are kept in twips, as the rest of the program's layouts are: 1440 to the
// logical inch, so 15 to a pixel at 96 dpi.
int Twips(const QWidget* widget, int twips) {
    // Example at 96 dpi: 150 twips give 150 * 96 / 1440 = 10 pixels, and 3600 give 240;
    // logicalDpiY keeps the sizes in step with the screen's scaling.
    return qRound(twips * widget->logicalDpiY() / 1440.0);
}

// A stored mass or share as the user types it: the user's decimal sign, no ".0".
QString TypedForm(double value) {
    // FloatingPointShortest writes the fewest digits that read back the same value, so 80.0 shows
    // as 80, and 72.5 shows as 72,5 under a comma locale.
    return QLocale().toString(value, 'f', QLocale::FloatingPointShortest);
}

// A typed body mass: nothing when refused, an empty optional inside when left empty (unknown).
std::optional<std::optional<double>> BodyMassEntry(const QString& text) {
    // Blank text means the mass is unknown, which is accepted; only text that EntryWithin refuses
    // for one decimal and the kLightestBodyKg to kHeaviestBodyKg bounds gives the outer nullopt.
    if (text.trimmed().isEmpty())
        return std::optional<double>();
    const auto kg = EntryWithin(text, QLocale(), 1, kLightestBodyKg, kHeaviestBodyKg);
    if (!kg)
        return std::nullopt;
    return std::optional<double>(*kg);
}

std::optional<double> BodyShareEntry(const QString& text) {
    // Unlike the mass, blank text gets no special case here and goes to EntryWithin with the 0 to
    // 100 bounds and one decimal.
    return EntryWithin(text, QLocale(), 1, 0, 100);
}

// Appending to an empty list makes Qt select the new entry; a list here only gains a
// selection when the dialog chooses one.
void AppendEntry(QComboBox& list, const QString& text) {
    // Example: an empty list has index -1; addItem would make it 0, and restoring -1 leaves the
    // list unselected, while a list with entry 2 selected keeps entry 2.
    const int selected = list.currentIndex();
    list.addItem(text);
    list.setCurrentIndex(selected);
}

}  // namespace

Frm_utente::Frm_utente(const SetupServices& services, QWidget* parent)
    : QDialog(parent), services_(services), stores_(services.state, services.prompts) {
    setWindowTitle(QStringLiteral("Setting the test's data"));
    // No minimize or maximize buttons; the fixed size itself comes from the outer layout's
    // SetFixedSize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The lists stay empty until LoadFromStores fills them.
    BuildRows();
}

void Frm_utente::BuildRows() {
    // 150 twips, 10 pixels at 96 dpi, used between rows and again between the grid, the band help
    // and the buttons.
    const int rowSpacing = Twips(this, 150);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(rowSpacing);
    grid->setHorizontalSpacing(Twips(this, 120));
    grid->setColumnMinimumWidth(1, Twips(this, 3600));

    // Every row, the notes row included, gets a label, a list and two buttons, so rows_ and the
    // lists file have the same shape for all rows.
    for (int i = 0; i < kSetupRows; ++i) {
        Row& row = rows_[Index(i)];
        row.label = new QLabel(this);
        row.label->setTextFormat(Qt::PlainText);  // keeps the captions' runs of blanks
        row.list = new QComboBox(this);
        row.list->setEditable(false);
        row.list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        row.add = new QPushButton(QStringLiteral("New"), this);
        row.remove = new QPushButton(QStringLiteral("Delete"), this);
        // Not auto-default, so Enter reaches OK, the one default button, rather than a New or
        // Delete button that had focus.
        row.add->setAutoDefault(false);
        row.remove->setAutoDefault(false);

        const RowText& text = kRowTexts[i];
        row.label->setText(QString::fromLatin1(text.caption));
        if (i != kNotesRow && text.tooltip != nullptr)
            row.list->setToolTip(QString::fromLatin1(text.tooltip));

        // activated fires only when the user picks an entry, not on setCurrentIndex, so filling
        // and selecting from the stores does not browse; code that selects and wants browsing
        // calls ListEntryPicked itself.
        connect(row.list, &QComboBox::activated, this, [this, i] { ListEntryPicked(i); });
        connect(row.add, &QPushButton::clicked, this, [this, i] { AddListEntry(i); });
        connect(row.remove, &QPushButton::clicked, this, [this, i] { RemoveListEntry(i); });

        grid->addWidget(row.label, i, 0);
        // The notes row only places its label; its list and buttons are never added to the grid.
        if (i == kNotesRow)
            continue;
        grid->addWidget(row.list, i, 1);
        grid->addWidget(row.add, i, 2);
        grid->addWidget(row.remove, i, 3);
    }

    // The notes take the place of the last row's list, which stays hidden with its buttons
    // but still carries its entries through the lists file.
    Row& last = rows_[Index(kNotesRow)];
    last.list->hide();
    last.add->hide();
    last.remove->hide();
    notes_ = new QPlainTextEdit(this);
    notes_->setToolTip(QString::fromLatin1(kRowTexts[kNotesRow].tooltip));
    notes_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    notes_->setTabChangesFocus(true);
    const int lineHeight = notes_->fontMetrics().lineSpacing();
    // Three lines of text plus the frame and the document margin at top and bottom; the scroll
    // bar, always shown, gives access to longer notes.
    notes_->setFixedHeight(3 * lineHeight + 2 * notes_->frameWidth() +
                           2 * static_cast<int>(notes_->document()->documentMargin()));
    grid->addWidget(notes_, kNotesRow, 1);
    // Top-aligned so the caption sits by the first line of the box rather than its middle.
    grid->setAlignment(last.label, Qt::AlignTop);
    BuildBodyFields(*grid);

    bandHelp_ = new QLabel(this);
    bandHelp_->setObjectName(QStringLiteral("Lbl_band_help"));
    bandHelp_->setTextFormat(Qt::PlainText);
    bandHelp_->setWordWrap(true);
    // Any change of Vmax or either limit, whether by the user or by code, rewrites the band help
    // text.
    for (int row : {kVmaxRow, kUpperRow, kLowerRow}) {
        connect(rows_[Index(row)].list, &QComboBox::currentIndexChanged, this,
                &Frm_utente::UpdateBandHelp);
    }
    // Run once now, with the lists still empty, so the label shows the general meaning from the
    // start.
    UpdateBandHelp();

    ok_ = new QPushButton(QStringLiteral("&Ok"), this);
    cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    ok_->setDefault(true);
    cancel_->setAutoDefault(false);
    connect(ok_, &QPushButton::clicked, this, &Frm_utente::ApplySetup);
    connect(cancel_, &QPushButton::clicked, this, &Frm_utente::CancelSetup);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);

    auto* outer = new QVBoxLayout(this);
    // SetFixedSize makes the dialog take its layout's size hint and keeps the user from resizing
    // it.
    outer->setSizeConstraint(QLayout::SetFixedSize);  // a fixed border
    outer->setSpacing(rowSpacing);
    outer->addLayout(grid);
    outer->addWidget(bandHelp_);
    outer->addLayout(buttons);
}

// Puts the body mass beside the Athlete ID row and the body share beside the Exercise ID row, in
// grid columns 4 and 5, to the right of the New and Delete buttons.
void Frm_utente::BuildBodyFields(QGridLayout& grid) {
    // On the rows they belong to: the mass is the athlete's, the share the exercise's.
    auto field = [&](int row, const QString& caption, const char* name, const QString& tip) {
        auto* label = new QLabel(caption, this);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setToolTip(tip);
        // 1000 twips, about 67 pixels at 96 dpi.
        edit->setMaximumWidth(Twips(this, 1000));
        label->setBuddy(edit);
        grid.addWidget(label, row, 4);
        grid.addWidget(edit, row, 5);
        return edit;
    };
    bodyMass_ = field(kAthleteRow, kBodyMassCaption, "Txt_body_mass",
                      QStringLiteral("The athlete's body mass, to 0.1 kg; empty when not known. "
                                     "Powers count the part of it that moves with the bar."));
    bodyMass_->setPlaceholderText(QStringLiteral("not known"));
    bodyShare_ = field(kExerciseRow, kBodyShareCaption, "Txt_body_share",
                       QStringLiteral("The part of the body mass that moves with the bar in this "
                                      "exercise: 100 % in a squat, a jump squat or a lunge, 0 % "
                                      "in a bench press or a deadlift."));
    // textEdited fires only for the user's typing, not for setText in ShowBodyMass, so only typed
    // text enters typedMasses_; the key is team and athlete, so going back to an athlete shows
    // what was typed for it.
    connect(bodyMass_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const auto athlete = SelectedAthlete();
        if (!athlete.second.isEmpty())
            typedMasses_[athlete] = text;
    });
    // The same for shares, keyed by exercise name alone, since a share belongs to the exercise
    // whatever the athlete.
    connect(bodyShare_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString exercise = RowValue(kExerciseRow);
        if (!exercise.isEmpty())
            typedShares_[exercise] = text;
    });
    // A change of either team or athlete changes the selected athlete, so either refreshes the
    // mass field.
    for (int row : {kTeamRow, kAthleteRow})
        connect(rows_[Index(row)].list, &QComboBox::currentIndexChanged, this,
                &Frm_utente::ShowBodyMass);
    connect(rows_[Index(kExerciseRow)].list, &QComboBox::currentIndexChanged, this,
            &Frm_utente::ShowBodyShare);
    // Run once so both fields start disabled and empty while nothing is selected.
    ShowBodyMass();
    ShowBodyShare();
}

// Returns an empty pair when AthleteBodyStore gives no file path for the team and athlete; callers
// test second for emptiness.
QPair<QString, QString> Frm_utente::SelectedAthlete() const {
    const QString team = RowValue(kTeamRow);
    const QString athlete = RowValue(kAthleteRow);
    if (AthleteBodyStore(services_.state).FilePath(team, athlete).isEmpty())
        return {};
    return {team, athlete};
}

void Frm_utente::ShowBodyMass() {
    const auto athlete = SelectedAthlete();
    bodyMass_->setEnabled(!athlete.second.isEmpty());
    // Typed text wins over the store, so a value typed but not yet saved is still shown after the
    // user browses away and back.
    if (athlete.second.isEmpty()) {
        bodyMass_->clear();
    } else if (const auto typed = typedMasses_.constFind(athlete); typed != typedMasses_.cend()) {
        bodyMass_->setText(*typed);
    } else {
        const auto kg = AthleteBodyStore(services_.state).BodyMassKg(athlete.first, athlete.second);
        // A mass the store does not know shows as empty, which the placeholder turns into "not
        // known".
        bodyMass_->setText(kg ? TypedForm(*kg) : QString());
    }
}

// Same precedence as ShowBodyMass, typed text before the store; the store gives a number for any
// named exercise, so the field is then never left empty.
void Frm_utente::ShowBodyShare() {
    const QString exercise = RowValue(kExerciseRow);
    bodyShare_->setEnabled(!exercise.isEmpty());
    if (exercise.isEmpty())
        bodyShare_->clear();
    else if (const auto typed = typedShares_.constFind(exercise); typed != typedShares_.cend())
        bodyShare_->setText(*typed);
    else
        bodyShare_->setText(TypedForm(BodyShareStore(services_.state).ShareFor(exercise)));
}

// Zero stands for no athlete, refused typed text, text left empty and a mass the store does not
// know, so powers then count the load alone.
double Frm_utente::SelectedBodyMassKg() const {
    const auto athlete = SelectedAthlete();
    if (athlete.second.isEmpty())
        return 0;
    if (const auto typed = typedMasses_.constFind(athlete); typed != typedMasses_.cend())
        return BodyMassEntry(*typed).value_or(std::nullopt).value_or(0);
    return AthleteBodyStore(services_.state).BodyMassKg(athlete.first, athlete.second).value_or(0);
}

// A refused typed share gives 0, as if nothing of the body moved with the bar.
double Frm_utente::SelectedBodySharePct() const {
    const QString exercise = RowValue(kExerciseRow);
    if (exercise.isEmpty())
        return 0;
    if (const auto typed = typedShares_.constFind(exercise); typed != typedShares_.cend())
        return BodyShareEntry(*typed).value_or(0);
    return BodyShareStore(services_.state).ShareFor(exercise);
}

// Checks every entry typed since loading, not only those of the selected athlete and exercise,
// since SaveBodyEntries writes them all; the first refusal is reported and ends the check.
bool Frm_utente::BodyEntriesAccepted() {
    for (auto it = typedMasses_.cbegin(); it != typedMasses_.cend(); ++it) {
        if (!BodyMassEntry(it.value())) {
            services_.prompts.Message(kBodyMassRefused.arg(it.key().second),
                                      MessageIcon::Exclamation);
            return false;
        }
    }
    for (auto it = typedShares_.cbegin(); it != typedShares_.cend(); ++it) {
        if (!BodyShareEntry(it.value())) {
            services_.prompts.Message(kBodyShareRefused.arg(it.key()), MessageIcon::Exclamation);
            return false;
        }
    }
    return true;
}

void Frm_utente::SaveBodyEntries() {
    AthleteBodyStore masses(services_.state);
    for (auto it = typedMasses_.cbegin(); it != typedMasses_.cend(); ++it) {
        // An athlete typed in with New and left for another has no folder: nothing to keep.
        if (!QFileInfo(services_.state.AthleteFolder(it.key().first, it.key().second)).isDir())
            continue;
        // An empty or refused entry is written as unknown; a non-empty optional from SetBodyMassKg
        // is a message to show.
        if (auto refused = masses.SetBodyMassKg(it.key().first, it.key().second,
                                                BodyMassEntry(it.value()).value_or(std::nullopt)))
            services_.prompts.Message(*refused, MessageIcon::Exclamation);
    }
    BodyShareStore shares(services_.state);
    for (auto it = typedShares_.cbegin(); it != typedShares_.cend(); ++it) {
        const auto pct = BodyShareEntry(it.value());
        // Entries refused by BodyShareEntry are skipped; SetShare returning false means the file
        // could not be written.
        if (pct && !shares.SetShare(it.key(), static_cast<float>(*pct)))
            services_.prompts.Message(
                QStringLiteral("The body share of %1 could not be written to %2.")
                    .arg(it.key(), shares.FilePath()),
                MessageIcon::Exclamation);
    }
    // Emptied so a later OK does not write these again; ApplySetup reads the test's values before
    // this call.
    typedMasses_.clear();
    typedShares_.clear();
}

void Frm_utente::UpdateBandHelp() {
    // Reads the three current selections; any one not above zero leaves BandHelpText's general
    // meaning alone.
    bandHelp_->setText(BandHelpText(EntryValue(RowValue(kVmaxRow)), EntryValue(RowValue(kUpperRow)),
                                    EntryValue(RowValue(kLowerRow))));
}

// The rows whose entries are numbers: AddListEntry checks their places and sorts them by value
// after each addition.
bool Frm_utente::IsNumericRow(int row) {
    return row == kLoadRow || row == kVmaxRow || row == kUpperRow || row == kLowerRow ||
           row == kMinShiftRow;
}

QString Frm_utente::RowValue(int row) const {
    const QComboBox* list = txt_utente(row);
    // An empty string stands for no selection, which every caller tests for.
    return list->currentIndex() < 0 ? QString() : list->currentText();
}

void Frm_utente::LoadFromStores() {
    // Saves the set-up in force before browsing can change it; reject puts it back.
    opened_.emplace(InForce{services_.state, services_.test});
    // Typed body entries from an earlier opening are dropped.
    typedMasses_.clear();
    typedShares_.clear();
    LoadLists();
    // true: the athlete row is also reselected from state.ListPos.
    SelectStoredPositions(true);
}

void Frm_utente::LoadLists() {
    SetupState& state = services_.state;
    TestParameters& test = services_.test;

    // The team and athlete last applied, by name and list position, become the starting point.
    const LastSetup last = LastSetupStore(services_.settings).Read();
    test.AthleteName = Latin1(last.athlete);
    test.TeamName = Latin1(last.team);
    // Indices 1 and 0 are kAthleteRow and kTeamRow.
    state.ListPos[1] = last.athletePos;
    state.ListPos[0] = last.teamPos;
    notes_->setPlainText(state.Notes);

    for (Row& row : rows_)
        row.list->clear();
    SetupLists lists;
    // A damaged lists file has been reported; the entries read before the fault are kept and
    // the rest of the dialog is built all the same.
    stores_.ReadLists(lists);
    for (int i = 0; i < kSetupRows; ++i) {
        // The athlete list is not taken from the lists file but from the team's folders, by
        // LoadAthletes below.
        if (i == kAthleteRow)
            continue;
        for (const std::string& entry : lists[Index(i)])
            AppendEntry(*txt_utente(i), FromLatin1(entry));
    }

    // LoadAthletes selects the first athlete and reads its configuration if it has one; the
    // configuration of the last athlete, read next, is read after it.
    LoadAthletes(FromLatin1(test.TeamName));

    const QString team = FromLatin1(test.TeamName);
    const QString athlete = FromLatin1(test.AthleteName);
    // Names that could not be folder names are not used to build a path.
    if (!team.isEmpty() && !athlete.isEmpty() && !FolderNameProblem(team, FolderKind::Team) &&
        !FolderNameProblem(athlete, FolderKind::Athlete)) {
        if (QFileInfo::exists(state.ConfigFilePath(team, athlete)))
            ReadAthleteConfig(team, athlete);
    }
}

void Frm_utente::LoadAthletes(const QString& team) {
    QComboBox& athletes = *txt_utente(kAthleteRow);
    athletes.clear();
    // Without a team there is no team folder: the program folder itself is not one.
    if (team.isEmpty() || FolderNameProblem(team, FolderKind::Team))
        return;
    const QDir folder(services_.state.TeamFolder(team));
    if (!folder.exists())
        return;
    // Each subfolder of the team folder is an athlete, listed by name without regard to case.
    const QStringList names =
        folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names)
        AppendEntry(athletes, name);
    // Picking the first athlete also reads its configuration through ListEntryPicked, as a user's
    // pick would.
    if (athletes.count() > 0) {
        athletes.setCurrentIndex(0);
        ListEntryPicked(kAthleteRow);
    }
}

void Frm_utente::SelectStoredPositions(bool completa) {
    // While set, ListEntryPicked returns at once, so these selections do not browse.
    updating_ = true;
    for (int i = 0; i < kSetupRows; ++i) {
        if (i == kAthleteRow && !completa)
            continue;
        QComboBox& list = *txt_utente(i);
        const std::int32_t position = services_.state.ListPos[Index(i)];
        // Example: position 5 in a list of 3 keeps the current selection, and -1 clears it.
        if (position < list.count())
            list.setCurrentIndex(position < 0 ? -1 : position);
    }
    updating_ = false;
}

void Frm_utente::SortNumericList(QComboBox& lista) {
    // Sorts indices rather than texts, so the selected entry can be followed to its new place.
    std::vector<int> order(static_cast<std::size_t>(lista.count()));
    std::iota(order.begin(), order.end(), 0);
    // stable_sort keeps entries of equal value in their listed order.
    std::stable_sort(order.begin(), order.end(), [&lista](int a, int b) {
        return EntryValue(lista.itemText(a)) < EntryValue(lista.itemText(b));
    });
    // Texts are copied out first, before setItemText overwrites any of them.
    QStringList texts;
    for (int from : order)
        texts << lista.itemText(from);
    const int selected = lista.currentIndex();
    int moved = -1;
    // Example: "500", "80", "1200" with "500" selected give the order 1, 0, 2; the texts become
    // 80, 500, 1200 and the selection moves to index 1.
    for (int to = 0; to < static_cast<int>(order.size()); ++to) {
        lista.setItemText(to, texts[to]);
        if (order[static_cast<std::size_t>(to)] == selected)
            moved = to;
    }
    // setItemText changes texts but not the selected index, so the selection is set again; it
    // stays -1 when nothing was selected.
    lista.setCurrentIndex(moved);
}

SetupLists Frm_utente::Lists() const {
    // Every row's entries, the athlete row and the hidden notes list included, in list order and
    // as Latin-1 text for the lists file.
    SetupLists lists;
    for (int i = 0; i < kSetupRows; ++i) {
        const QComboBox& list = *txt_utente(i);
        for (int e = 0; e < list.count(); ++e)
            lists[Index(i)].push_back(Latin1(list.itemText(e)));
    }
    return lists;
}

bool Frm_utente::SaveAthleteConfig(const QString& filename) {
    // Saves the lists with the athlete name in services_.test, as ApplySetup has just set it.
    return stores_.Save(Lists(), FromLatin1(services_.test.AthleteName), filename);
}

ConfigRead Frm_utente::ReadAthleteConfig(const QString& team, const QString& athlete) {
    return stores_.ReadConfig(team, athlete);
}

// Browsing reacts only to the team and athlete rows; the other rows change nothing until OK.
void Frm_utente::ListEntryPicked(int index) {
    if (updating_)
        return;
    if (index == kTeamRow) {
        // Browsing reads; only OK changes the set-up in force, which a stop files under.
        LoadAthletes(RowValue(kTeamRow));
    } else if (index == kAthleteRow) {
        // An athlete without a valid team and name has no configuration to read.
        const QString team = RowValue(kTeamRow);
        const QString athlete = RowValue(kAthleteRow);
        if (team.isEmpty() || athlete.isEmpty() || FolderNameProblem(team, FolderKind::Team) ||
            FolderNameProblem(athlete, FolderKind::Athlete))
            return;
        // Only an athlete with a configuration file changes the other rows; picking one without a
        // file leaves them as they were.
        if (QFileInfo::exists(services_.state.ConfigFilePath(team, athlete))) {
            ReadAthleteConfig(team, athlete);
            // false keeps the athlete just picked and reselects the other rows from state.ListPos,
            // as it stands after the read.
            SelectStoredPositions(false);
        }
    }
}

bool Frm_utente::NameAccepted(int row, const QString& name) {
    // Only team, athlete and exercise names are checked as folder names; the other rows accept any
    // text.
    if (row != kTeamRow && row != kAthleteRow && row != kExerciseRow)
        return true;
    const auto problem =
        FolderNameProblem(name, row == kTeamRow ? FolderKind::Team : FolderKind::Athlete);
    if (problem)
        services_.prompts.Message(*problem, MessageIcon::Exclamation);
    return !problem;
}

// Example: typing 92.5 for Upper Limit adds the entry as PositiveEntryText gives it back, selects
// it, and sorts the list by value.
void Frm_utente::AddListEntry(int index) {
    QComboBox& list = *txt_utente(index);
    // The row is named above the prompt: the box hides the dialog's row it was opened from.
    QString text = services_.prompts.InputBox(RowName(index) + QLatin1Char('\n') + kNewValuePrompt)
                       .value_or(QString());
    // A cancelled box or blank text adds nothing.
    if (text.trimmed().isEmpty()) {
        text.clear();
    } else if (IsNumericRow(index)) {
        bool tooManyDecimals = false;
        // tooManyDecimals picks between the two messages: too many places, or not a positive
        // number.
        const auto entry = PositiveEntryText(text, QLocale(), RowDecimals(index), &tooManyDecimals);
        if (entry) {
            text = *entry;
        } else {
            services_.prompts.Message(tooManyDecimals ? kOneDecimal.arg(RowName(index))
                                                      : kNotPositive);
            text.clear();
        }
    } else if (!NameAccepted(index, text)) {
        text.clear();
    }

    // The value typed is the one meant, whether it was listed already or not.
    if (!text.isEmpty()) {
        // Exact, case-sensitive match: "Squat" and "squat" are different entries.
        const int present = list.findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (present < 0)
            list.addItem(text);
        list.setCurrentIndex(present < 0 ? list.count() - 1 : present);
        // Runs as a user's pick would, so a new team reloads its athletes and a known athlete's
        // configuration is read.
        ListEntryPicked(index);
    }
    // Sorted even when nothing was added; SortNumericList keeps the selection on its entry.
    if (IsNumericRow(index))
        SortNumericList(list);
}

void Frm_utente::RemoveListEntry(int index) {
    QComboBox& list = *txt_utente(index);
    // With nothing selected there is nothing to delete.
    const int selected = list.currentIndex();
    if (selected < 0)
        return;
    list.removeItem(selected);
    // The entry that followed takes the place; after the last one nothing is selected.
    list.setCurrentIndex(selected < list.count() ? selected : -1);
    // Runs as a pick would, so deleting a team lists the athletes of the team that takes its
    // place, or none.
    ListEntryPicked(index);
}

void Frm_utente::ApplySetup() {
    // mayApply_, when set, can refuse the whole set-up before anything is checked or written.
    if (mayApply_ && !mayApply_())
        return;
    SetupState& state = services_.state;
    TestParameters& test = services_.test;
    const QString team = RowValue(kTeamRow);
    const QString athlete = RowValue(kAthleteRow);

    // Names are checked and folders made before anything changes, so a refused set-up
    // leaves the test as it was.
    if (!NameAccepted(kTeamRow, team) || !NameAccepted(kAthleteRow, athlete))
        return;
    // An athlete needs a team, but a team without an athlete is accepted.
    if (team.isEmpty() && !athlete.isEmpty()) {
        services_.prompts.Message(kTeamNeeded, MessageIcon::Exclamation);
        return;
    }
    // The speed axes, the speed bar and its alarm band are all scaled to the maximum speed:
    // without one they would keep the previous test's scale.
    if (!(RoundHalfEven(1.2 * EntryValue(RowValue(kVmaxRow))) > 0)) {
        services_.prompts.Message(kVmaxNeeded, MessageIcon::Exclamation);
        return;
    }
    if (!BodyEntriesAccepted())
        return;
    // This is the last check before state changes, so a failure here also leaves the test as it
    // was.
    if (!stores_.MakeAthleteFolders(team, athlete))
        return;
    // Powers count the athlete's body as far as it moves with the bar; an athlete whose mass
    // is not known lifts the load alone. Taken as typed, even if it cannot be written.
    const double bodyMassKg = SelectedBodyMassKg();
    const double bodySharePct = SelectedBodySharePct();
    SaveBodyEntries();

    // Every row's position is kept, -1 where nothing is selected, for SelectStoredPositions next
    // time.
    for (int i = 0; i < kSetupRows; ++i)
        state.ListPos[Index(i)] = txt_utente(i)->currentIndex();

    test.AthleteName = Latin1(athlete);
    test.LoadKg = static_cast<float>(EntryValue(RowValue(kLoadRow)));
    test.ExerciseId = Latin1(RowValue(kExerciseRow));
    test.Vmax = static_cast<float>(EntryValue(RowValue(kVmaxRow)));
    test.UpperLimitPct = static_cast<float>(EntryValue(RowValue(kUpperRow)));
    test.LowerLimitPct = static_cast<float>(EntryValue(RowValue(kLowerRow)));
    test.MinShiftMm = static_cast<float>(EntryValue(RowValue(kMinShiftRow)));
    test.BodyMassKg = static_cast<float>(bodyMassKg);
    test.BodySharePct = static_cast<float>(bodySharePct);
    test.TeamName = Latin1(team);
    state.AthleteDir = state.AthleteFolder(team, athlete);
    state.Notes = notes_->toPlainText();

    // Example: Vmax 1000 gives a limit of 1200, so the range given runs from -1200 to 1200.
    const double limit = RoundHalfEven(1.2 * static_cast<double>(test.Vmax));
    services_.axes.ApplyAxisRange(0, 3, -limit, limit);

    // Team and athlete are written with the positions just stored, for LoadLists to start from; a
    // refusal is shown but does not stop OK.
    const auto refused =
        LastSetupStore(services_.settings)
            .Write({athlete, state.ListPos[kAthleteRow], team, state.ListPos[kTeamRow]});
    if (refused)
        services_.prompts.Message(*refused, MessageIcon::Exclamation);

    // The configuration is written after the test fields are set, since it takes the athlete name
    // from them.
    SaveAthleteConfig();
    services_.header.RefreshHeader();
    // Dropped so a later reject restores nothing: the applied set-up is the one in force.
    opened_.reset();
    accept();
}

void Frm_utente::CancelSetup() {
    reject();
}

// Overrides QDialog::reject, so Escape and the close button put the saved set-up back as Cancel
// does.
void Frm_utente::reject() {
    // Browsing reads athletes' configurations and changes the team as it goes; none of it may
    // outlive a cancelled dialog, or the next recording is filed under the athlete browsed to.
    if (opened_) {
        services_.state.AthleteDir = opened_->state.AthleteDir;
        services_.state.ListPos = opened_->state.ListPos;
        services_.state.Notes = opened_->state.Notes;
        const float cutoff = services_.test.VelocityLossCutoffPct;  // not the dialog's to undo
        services_.test = opened_->test;
        services_.test.VelocityLossCutoffPct = cutoff;
        // Reset so a second reject restores nothing.
        opened_.reset();
    }
    QDialog::reject();
}

}  // namespace tavrix
