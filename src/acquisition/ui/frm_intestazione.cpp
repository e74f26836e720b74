/*
 * Draws a header strip across the top of the main window, with a CONFIGURE tool button on the left
 * and two text lines and a shift label to its right. RefreshHeader fills the lines from the test
 * parameters, which are held by reference and read again at each call. ShowOpenedSet replaces the
 * lines with a caption and a file name, and ShowShift sets the shift label. FitToMainWindow sizes
 * the strip from the main window's inner size and then runs LayOutControls, which places
 * everything in twips converted to pixels.
 */
#include "acquisition/ui/frm_intestazione.h"

#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <algorithm>

#include "engine/text_format.h"
#include "files/text_locale.h"
#include "ui_base/artwork.h"
#include "ui_base/fonts.h"
#include "ui_base/twips.h"

namespace tavrix {

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(SansSerifFont(12));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// Formats the float through FormatGeneral using the given locale's number conventions.
QString General(float value, const TextLocale& locale) {
    return QString::fromStdString(FormatGeneral(value, locale));
}

// Decodes the bytes as Latin-1, so each byte becomes exactly one character.
QString Text(const std::string& text) {
    return QString::fromLatin1(text);
}

}  // namespace

Frm_intestazione::Frm_intestazione(const TestParameters& parameters, QWidget* parent)
    : QWidget(parent), parameters_(parameters) {
    setObjectName(QStringLiteral("Frm_intestazione"));
    setWindowTitle(QStringLiteral("HEADER"));

    Button_Configura = new QToolButton(this);
    Button_Configura->setObjectName(QStringLiteral("Button_Configura"));
    Button_Configura->setText(QStringLiteral("CONFIGURE"));
    Button_Configura->setToolTip(QStringLiteral("Shows the test's configuration panel"));
    Button_Configura->setIcon(ConfigureIcon());
    Button_Configura->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Both a press and a release emit configureRequested, so one click emits it twice.
    connect(Button_Configura, &QToolButton::pressed, this,
            [this] { ConfigureButtonChanged(true); });
    connect(Button_Configura, &QToolButton::released, this,
            [this] { ConfigureButtonChanged(false); });

    Lbl_intestazione = MakeLabel(this, "Lbl_intestazione", QStringLiteral("Header"));
    Lbl_intestazione1 = MakeLabel(this, "Lbl_intestazione1", QStringLiteral("Header1"));
    Lbl_spostamento = MakeLabel(this, "Lbl_spostamento", QStringLiteral("Shift= 0"));
    // The second line may run up to the shift; keep the two apart.
    Lbl_spostamento->setIndent(8);

    // Replaces the placeholder texts set above before the widget is first shown.
    RefreshHeader();
}

void Frm_intestazione::RefreshHeader() {
    // The default QLocale is read on every call, so a changed default takes effect at the next
    // refresh.
    const TextLocale locale = TextLocaleFrom(QLocale());
    const TestParameters& p = parameters_;
    Lbl_intestazione->setText(QStringLiteral("Athlete: ") + Text(p.AthleteName) +
                              QStringLiteral("    Load (Kg): ") + General(p.LoadKg, locale) +
                              QStringLiteral("    Exercise: ") + Text(p.ExerciseId));
    Lbl_intestazione1->setText(
        QStringLiteral("Max Speed (mm/s): ") + General(p.Vmax, locale) +
        QStringLiteral("    Sup. Limit (%): ") + General(p.UpperLimitPct, locale) +
        QStringLiteral("    Inf. Limit (%): ") + General(p.LowerLimitPct, locale));
}

void Frm_intestazione::ShowOpenedSet(const QString& caption, const QString& path) {
    Lbl_intestazione->setText(caption);
    Lbl_intestazione1->setText(QStringLiteral("File: ") + QFileInfo(path).fileName());
}

void Frm_intestazione::FitToMainWindow(double mainInnerWidthTwips, double mainInnerHeightTwips) {
    const TwipsScale scale = TwipsScale::For(this);
    // The strip is 12% of the inner height. For example, an inner height of 6000 twips gives a
    // 720-twip strip.
    setGeometry(scale.ToPixels(0, 0, mainInnerWidthTwips, 0.12 * mainInnerHeightTwips));
    LayOutControls();
}

void Frm_intestazione::LayOutControls() {
    const TwipsScale scale = TwipsScale::For(this);
    const double W = scale.ToTwips(width());
    const double H = scale.ToTwips(height());

    const double buttonLeft = 0;
    const double buttonWidth = W / 9;
    Button_Configura->setGeometry(scale.ToPixels(buttonLeft, 0, buttonWidth, H));
    // The icon takes what the caption leaves of the button's height.
    const int captionHeight = Button_Configura->fontMetrics().height() + 10;
    // For example, an 80x60 px button with a 16 px font gives a caption of 26 px and an icon side
    // of min(34, 72) = 34. A very small button gives 0 rather than a negative size.
    const int iconSide = std::max(
        0, std::min(Button_Configura->height() - captionHeight, Button_Configura->width() - 8));
    Button_Configura->setIconSize(QSize(iconSide, iconSide));

    const double lineLeft = buttonLeft + buttonWidth + 300;
    const double lineTop = 50;
    Lbl_intestazione->setGeometry(scale.ToPixels(lineLeft, lineTop, W - buttonWidth, H / 2));

    const double secondTop = lineTop + H / 2;
    // For example, with W = 9000 the button is 1000 wide, the lines start at 1300, and the second
    // line is about 5333 wide, so the shift label starts near 6633 and is 1125 wide.
    const double secondWidth = (W - buttonWidth) * 2 / 3;
    Lbl_intestazione1->setGeometry(scale.ToPixels(lineLeft, secondTop, secondWidth, H / 2));

    Lbl_spostamento->setGeometry(scale.ToPixels(lineLeft + secondWidth, secondTop, W / 8, H / 2));
}

void Frm_intestazione::ShowShift(const QString& text) {
    Lbl_spostamento->setText(text);
}

void Frm_intestazione::ConfigureButtonChanged(bool) {
    emit configureRequested();
}

}  // namespace tavrix
