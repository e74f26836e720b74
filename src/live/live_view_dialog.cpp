/*
 * Lets the user edit the live view's serving settings and previews what they would produce. The
 * constructor fills the widgets from LiveView::InForce(). Each change to the address, port, serve
 * box or key reruns ShowAddresses, which builds a settings value through Entered() and shows the
 * page addresses, the scannable picture and the network warning from it. key_ holds the access key
 * inside the dialog, so nothing reaches the live view until OK passes Entered() to
 * LiveView::Apply. ShowStatus follows the live view's servingChanged signal, whatever the fields
 * say.
 */
#include "live/live_view_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "live/access_key.h"
#include "live/qr_image.h"

namespace tavrix {

LiveViewDialog::LiveViewDialog(LiveView& live, QWidget* parent)
    : QDialog(parent), live_(live), key_(live.InForce().key) {
    setObjectName(QStringLiteral("LiveViewDialog"));
    setWindowTitle(QStringLiteral("Live view in a browser"));
    const LiveViewSettings& now = live.InForce();

    serve_ = new QCheckBox(QStringLiteral("Serve the live pages"), this);
    // Ticked when the server is running now or the settings ask for it, so a server that is up
    // always opens with the box ticked.
    serve_->setChecked(live.Serving() || now.on);
    station_ = new QLineEdit(now.station, this);
    station_->setMaxLength(60);
    address_ = new QComboBox(this);
    address_->addItem(QStringLiteral("This computer only (127.0.0.1)"),
                      QStringLiteral("127.0.0.1"));
    address_->addItem(QStringLiteral("Every network of this computer (0.0.0.0)"),
                      QStringLiteral("0.0.0.0"));
    // Only non-loopback IPv4 addresses are added, since loopback is covered by the first entry;
    // each item's data is the address text that Entered() reads back.
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (!a.isLoopback() && a.protocol() == QAbstractSocket::IPv4Protocol)
            address_->addItem(a.toString(), a.toString());
    }
    // The address in force may not be in the list (for example an interface that has gone), so it
    // is appended; findData then never returns -1 for setCurrentIndex.
    const QString current = AddressText(now.endpoint.address);
    if (address_->findData(current) < 0)
        address_->addItem(current, current);
    address_->setCurrentIndex(address_->findData(current));
    port_ = new QSpinBox(this);
    port_->setRange(1, 65535);
    // A stored port of 0 means none was chosen, and the spin box cannot show 0 because its range
    // starts at 1.
    port_->setValue(now.endpoint.port == 0 ? kDefaultLivePort : now.endpoint.port);

    warning_ = new QLabel(
        QStringLiteral("Anyone on this network who has the address below can see the figures. "
                       "\"New key\" shuts out everyone who has the old one."),
        this);
    warning_->setWordWrap(true);
    warning_->setStyleSheet(QStringLiteral("color: #b00000;"));
    addresses_ = new QLabel(this);
    addresses_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addresses_->setWordWrap(true);
    code_ = new QLabel(this);
    code_->setAlignment(Qt::AlignCenter);
    status_ = new QLabel(this);
    newKey_ = new QPushButton(QStringLiteral("New key"), this);

    auto* form = new QFormLayout;
    form->addRow(serve_);
    form->addRow(QStringLiteral("Station:"), station_);
    form->addRow(QStringLiteral("Address:"), address_);
    form->addRow(QStringLiteral("Port:"), port_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(warning_);
    layout->addWidget(addresses_);
    layout->addWidget(code_);
    layout->addWidget(newKey_, 0, Qt::AlignLeft);
    layout->addWidget(status_);
    layout->addWidget(buttons);

    // Connected only after every widget has its value, because ShowAddresses touches all the
    // labels and must not run while some do not exist yet.
    connect(address_, &QComboBox::currentIndexChanged, this, &LiveViewDialog::ShowAddresses);
    connect(port_, &QSpinBox::valueChanged, this, &LiveViewDialog::ShowAddresses);
    connect(serve_, &QCheckBox::toggled, this, &LiveViewDialog::ShowAddresses);
    // The new key lives only in key_ until OK; ShowAddresses is called so the addresses and
    // picture carry it at once.
    connect(newKey_, &QPushButton::clicked, this, [this] {
        key_ = NewAccessKey();
        ShowAddresses();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        live_.Apply(Entered());
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(&live_, &LiveView::servingChanged, this, &LiveViewDialog::ShowStatus);
    // Explicit first calls, because the setValue and setCurrentIndex calls above ran before these
    // connections existed.
    ShowAddresses();
    ShowStatus();
}

LiveViewSettings LiveViewDialog::Entered() const {
    // Starts from the settings in force, so any field this dialog does not edit carries over
    // unchanged.
    LiveViewSettings s = live_.InForce();
    s.on = serve_->isChecked();
    s.endpoint.address = QHostAddress(address_->currentData().toString());
    s.endpoint.port = static_cast<quint16>(port_->value());
    s.key = key_;
    // A blank or all-space station field keeps the current name instead of clearing it.
    const QString station = station_->text().trimmed();
    if (!station.isEmpty())
        s.station = station;
    return s;
}

void LiveViewDialog::ShowAddresses() {
    const LiveViewSettings s = Entered();
    // NeedsKey decides whether the warning and "New key" are shown; both addresses embed the same
    // endpoint and key and differ only in path ("/" or "/team").
    const bool network = s.endpoint.NeedsKey();
    warning_->setVisible(network);
    newKey_->setVisible(network);
    const QString athlete = PageAddress(s.endpoint, s.endpoint.port, QStringLiteral("/"), s.key);
    const QString team = PageAddress(s.endpoint, s.endpoint.port, QStringLiteral("/team"), s.key);
    addresses_->setText(QStringLiteral("Athlete's display: %1\nTeam board: %2").arg(athlete, team));
    // The addresses stay visible but greyed out while serving is off, and the picture is cleared;
    // only the athlete's page gets a picture, at 4 pixels a module.
    addresses_->setEnabled(s.on);
    code_->setPixmap(s.on ? QPixmap::fromImage(QrImage(athlete, 4)) : QPixmap());
}

void LiveViewDialog::ShowStatus() {
    // Reports what the live view itself says, in this order: serving (with its actual port, not
    // the spin box's), else its last error, else not serving.
    if (live_.Serving())
        status_->setText(QStringLiteral("Serving on port %1.").arg(live_.Port()));
    else if (!live_.LastError().isEmpty())
        status_->setText(
            QStringLiteral("The pages could not be served: %1").arg(live_.LastError()));
    else
        status_->setText(QStringLiteral("Not serving."));
}

}  // namespace tavrix
