// Form1's handlers of the text-area tools and the single-file database tools.
#include "FileTools.h"
#include "Form1.h"
#include "Module1.h"
#include "Module2.h"
#include "TextAreaTools.h"
#include "form2.h"
#include "ui/ColorDialog.h"
#include "ui/MessageBox.h"

void Form1::showlock_Click() {
    // The check mark and the read-only state always go together.
    const bool lock = !Text2->isReadOnly();
    showlock->setChecked(lock);
    Text2->setReadOnly(lock);
    if (lock)
        Text2->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void Form1::showclear_Click() { Text2->setText(QString()); }

void Form1::showbg_Click() {
    try {
        if (const auto c = ui::chooseColor(this))
            wb::setColours(Text2, wb::vbColour(*c), QColor());
    } catch (...) {
        ShowErrorMessage();
    }
}

void Form1::showfont_Click() {
    try {
        if (const auto c = ui::chooseColor(this))
            wb::setColours(Text2, QColor(), wb::vbColour(*c));
    } catch (...) {
        ShowErrorMessage();
    }
}

void Form1::othercom_Click() { form2::openCompactMode(); }

void Form1::connectFileTools() {
    connect(showlock, &QAction::triggered, this, [this] { showlock_Click(); });
    connect(showbg, &QAction::triggered, this, [this] { showbg_Click(); });
    connect(showfont, &QAction::triggered, this, [this] { showfont_Click(); });
    connect(showclear, &QAction::triggered, this, [this] { showclear_Click(); });
    connect(othercom, &QAction::triggered, this, [this] { othercom_Click(); });
}
