/*
 * Builds the shared connection window: a fixed-size client area holding one captioned frame, into
 * which the concrete dialogs add labels, boxes and buttons placed in twips before setting a focus
 * order. On its first show the window may be centred on the primary screen. connectWith writes the
 * connection string into Form1's Combo2 box, calls ConnectDatabase and writes the status into
 * Text4 before or after connecting. It then records the kind and closes. Any exception goes to
 * ShowErrorMessage and leaves the dialog open.
 */
#include "ConnectionDialog.h"
#include "Form1.h"
#include "Module1.h"
#include "Module2.h"
#include "ui/PasswordBox.h"
#include "ui/Twips.h"
#include <QGuiApplication>
#include <QScreen>

ConnectionDialog::ConnectionDialog(const QString &caption, const char *frameName,
                                   const QString &frameCaption, quint32 captionColour,
                                   QRect frameTwips, QSize clientTwips, Placement placement)
    : SecondaryWindow(MainWindowLock::WhileOpen, OnClose::Delete), m_placement(placement) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(caption);
    ui::setFixedClientTwips(this, clientTwips.width(), clientTwips.height());
    m_frame = new wb::Frame(this);
    m_frame->setObjectName(QLatin1String(frameName));
    m_frame->setTitle(frameCaption);
    m_frame->setCaptionColour(wb::bgrColour(captionColour));
    ui::placeTwips(m_frame, frameTwips);
    closeOnEscape();
}

QLabel *ConnectionDialog::addLabel(const char *name, const QString &text, int l, int t, int w, int h) {
    auto *lb = new QLabel(text, m_frame);
    lb->setObjectName(QLatin1String(name));
    ui::placeTwips(lb, l, t, w, h);
    return lb;
}

QLineEdit *ConnectionDialog::addBox(const char *name, const QString &text, int l, int t, int w,
                                    int h, bool password, const QString &tip) {
    auto *box = new QLineEdit(text, m_frame);
    box->setObjectName(QLatin1String(name));
    ui::placeTwips(box, l, t, w, h);
    if (password)
        ui::makePasswordBox(box);
    if (!tip.isEmpty())
        box->setToolTip(tip);
    return box;
}

QPushButton *ConnectionDialog::addButton(const char *name, const QString &text, int l, int t,
                                         int w, int h, const QString &tip) {
    auto *b = new QPushButton(text, m_frame);
    b->setObjectName(QLatin1String(name));
    // Neither flag is set, so no button becomes the one Enter presses.
    b->setAutoDefault(false);
    b->setDefault(false);
    ui::placeTwips(b, l, t, w, h);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

void ConnectionDialog::setFocusOrder(const QList<QWidget *> &order) {
    // Each widget is chained to the next; a list of one or none sets no tab order.
    for (int i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    if (!order.isEmpty())
        order.first()->setFocus();
}

void ConnectionDialog::showEvent(QShowEvent *event) {
    // Placement happens only on the first show, so showing the window again keeps it where it was.
    if (!m_placed) {
        m_placed = true;
        if (m_placement == Centred) {
            if (QScreen *screen = QGuiApplication::primaryScreen()) {
                // The frame geometry includes the title bar, so the whole window, not just its
                // client area, is centred in the screen's available area.
                QRect r = frameGeometry();
                r.moveCenter(screen->availableGeometry().center());
                move(r.topLeft());
            }
        }
    }
    ui::SecondaryWindow::showEvent(event);
}

void ConnectionDialog::connectWith(const ConnectAction &a) {
    Form1 *f = Form1::instance();
    try {
        f->Combo2->setText(a.connectionString);
        // The status is written before or after ConnectDatabase as the action asks. If connecting
        // throws, the status written after never appears.
        if (a.statusBeforeConnect)
            f->Text4->setText(a.status);
        ConnectDatabase();
        if (!a.statusBeforeConnect)
            f->Text4->setText(a.status);
        if (!a.kind.isEmpty())
            Module1().DbKind = a.kind;
        if (a.closes)
            close();
    } catch (...) {
        // Any exception is caught, so a failed connection neither records the kind nor closes the
        // window.
        ShowErrorMessage();
    }
}
