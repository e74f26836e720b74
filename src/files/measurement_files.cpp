#include "files/measurement_files.h"

#include <QDir>
#include <QFileInfo>

#include "engine/csv_files.h"
#include "engine/set_file.h"
#include "files/text_locale.h"

namespace tavrix {

namespace {

// A default name is built from the locale's date and time words and the exercise: anything
// that would make it a path elsewhere becomes a blank, and what the FAT and exFAT file systems
// of USB sticks refuse (the time separator ":" above all) a "-".
QString SafeFileName(QString name) {
    static const QString kRefusedOnSticks = QStringLiteral(":*?\"<>|");
    for (QChar& c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32)
            c = QLatin1Char(' ');
        else if (kRefusedOnSticks.contains(c))
            c = QLatin1Char('-');
    }
    return name;
}

const QString kNoSamplesRecorded = QStringLiteral(
    "No samples were recorded during this set, so there is no full file to save. "
    "The samples are kept only while DATA STORAGE is on (RECORD): switch it on "
    "before the next acquisition.");

}  // namespace

MeasurementFilesWriter::MeasurementFilesWriter(const AcquisitionState& state,
                                               const TestParameters& test, const SetupState& setup,
                                               RowSource rows, Prompts& prompts, QLocale locale,
                                               Now now)
    : state_(state),
      test_(test),
      setup_(setup),
      rows_(std::move(rows)),
      prompts_(prompts),
      locale_(std::move(locale)),
      now_(now ? std::move(now) : Now([] { return QDateTime::currentDateTime(); })) {}

QString MeasurementFilesWriter::DefaultFolder() const {
    return setup_.AthleteDir.isEmpty() ? setup_.programFolder : setup_.AthleteDir;
}

QString MeasurementFilesWriter::DefaultSamplesPath() const {
    const std::string name = DefaultSamplesFileName(DateTimeFrom(now_()), TextLocaleFrom(locale_));
    return DefaultFolder() + QLatin1Char('/') + SafeFileName(QString::fromLatin1(name));
}

QString MeasurementFilesWriter::DefaultRepetitionsPath() const {
    const std::string name =
        DefaultRepetitionsFileName(test_.ExerciseId, DateTimeFrom(now_()), TextLocaleFrom(locale_));
    return DefaultFolder() + QLatin1Char('/') + SafeFileName(QString::fromLatin1(name));
}

bool MeasurementFilesWriter::SamplesToSave() {
    if (!state_.Samples.empty())
        return true;
    prompts_.Message(kNoSamplesRecorded, MessageIcon::Exclamation);
    return false;
}

void MeasurementFilesWriter::Save_Full_File_csv(const QString& fileName) {
    const QString path = fileName.isEmpty() ? DefaultSamplesPath() : fileName;
    QDir().mkpath(QFileInfo(path).absolutePath());
    std::string error;
    if (!SaveSamplesCsv(PathBytes(path), state_.Samples, TextLocaleFrom(locale_), &error)) {
        prompts_.Message(QString::fromLocal8Bit(error.c_str()), MessageIcon::Exclamation);
        return;
    }
    lastWritten_ = path;
}

void MeasurementFilesWriter::Save_Data_File_csv(const QString& fileName) {
    const QString path = fileName.isEmpty() ? DefaultRepetitionsPath() : fileName;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const std::vector<ValueRow> rows = rows_ ? rows_() : std::vector<ValueRow>{};
    std::string error;
    RowProgress step;
    if (progress_) {
        progress_->ShowProgress();
        const int n = static_cast<int>(rows.size());
        if (n - 1 > 0)
            progress_->SetMaximum(n - 1);
        step = [this](int row, int) { progress_->SetValue(row); };
    }
    const bool saved =
        SaveRepetitionsCsv(PathBytes(path), rows, state_.Repetitions, test_, DateTimeFrom(now_()),
                           TextLocaleFrom(locale_), &error, step);
    if (progress_)
        progress_->CloseProgress();
    if (!saved) {
        prompts_.Message(QString::fromLocal8Bit(error.c_str()), MessageIcon::Exclamation);
        return;
    }
    lastWritten_ = path;
    if (set_ != nullptr && fileName.isEmpty()) {
        if (!SaveSetCsv(PathBytes(SetFilePathFor(path)), *set_, Latin1(setup_.Notes),
                        TextLocaleFrom(locale_), &error)) {
            prompts_.Message(QString::fromLocal8Bit(error.c_str()), MessageIcon::Exclamation);
        } else if (setFileWritten_) {
            setFileWritten_(SetFilePathFor(path));
        }
    }
}

QString MeasurementFilesWriter::SetFilePathFor(const QString& repetitionsPath) {
    return PathFromBytes(tavrix::SetFilePathFor(PathBytes(repetitionsPath)));
}

}  // namespace tavrix
