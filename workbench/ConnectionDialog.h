#pragma once
// The family of connection dialogs: a fixed-size window holding one frame with a coloured caption,
// labelled boxes and buttons placed in twips, Esc to close, and the connect action that writes a
// connection string into Form1's connection box, connects, writes the status line and the kind.
#include "Controls.h"
#include "ui/SecondaryWindow.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class ConnectionDialog : public ui::SecondaryWindow {
    Q_OBJECT
public:
    wb::Frame *frame() const { return m_frame; }

protected:
    enum Placement { Centred, SystemPlaced };
    // Frame and client sizes in twips; colour 0x00BBGGRR.
    ConnectionDialog(const QString &caption, const char *frameName, const QString &frameCaption,
                     quint32 captionColour, QRect frameTwips, QSize clientTwips, Placement placement);

    QLabel *addLabel(const char *name, const QString &text, int l, int t, int w, int h);
    QLineEdit *addBox(const char *name, const QString &text, int l, int t, int w, int h,
                      bool password = false, const QString &tip = {});
    QPushButton *addButton(const char *name, const QString &text, int l, int t, int w, int h,
                           const QString &tip = {});
    // The focus order; the window opens with the focus on the first.
    void setFocusOrder(const QList<QWidget *> &order);

    struct ConnectAction {
        QString connectionString;
        QString status;                 // text of Form1's status box
        QString kind;                   // DbKind to record; empty records none
        bool closes = true;             // close on success
        bool statusBeforeConnect = false;
    };
    // The connect action: any error goes to the error box and the dialog stays open.
    void connectWith(const ConnectAction &action);

    void showEvent(QShowEvent *event) override;

private:
    wb::Frame *m_frame;
    Placement m_placement;
    bool m_placed = false;
};
