#pragma once

// One set recorded with nobody at the screen, through the real windows: the set-up confirmed as
// offered, DATA STORAGE and ACQUISITION pressed, the set stopped after a few repetitions (or
// when the board has shown none for a while), then a picture of the main window saved beside
// the set's files and the values list printed. Shows what the program does on a machine
// without a display, and gives the pictures of the program.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdio>

namespace tavrix {

class Application;
class Frm_grafici;

struct UnattendedSetPlan {
    QString screenshot;     // where the picture of the main window goes
    int repetitions = 5;    // the set stops once the list has this many rows
    int quietSeconds = 30;  // ... or after this long without a new row
};

class UnattendedSet : public QObject {
    Q_OBJECT

  public:
    UnattendedSet(Application& app, UnattendedSetPlan plan, std::FILE* out = stdout);

    // Starts the set; connect to the application's started().
    void Begin();

    // The values list as a table: the column titles, then one line a row.
    static QString ValuesTable(const Frm_grafici& graphs);

  signals:
    // The set is over; 0 when at least one repetition was recorded and the picture saved.
    void finished(int exitCode);

  private:
    void Watch();
    void End();
    // Once control is at rest and the set's files are written, the report, once.
    void ReportOnceWritten();
    // The picture, the values and the files.
    void Report();

    Application& app_;
    UnattendedSetPlan plan_;
    std::FILE* out_;
    QTimer poll_;
    QElapsedTimer sinceLastRow_;
    int rowsSeen_ = 0;
    bool reported_ = false;
};

}  // namespace tavrix
