/*
 * Builds the about dialog once in its constructor: the picture on the left, the version and the
 * installation's texts from ConsoleSettings on the right, a close button below.
 */
#include "shell/Tform_about.h"

#include "shell/ConsoleSettings.h"
#include "shell/Resources.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {

Tform_about::Tform_about(const ConsoleSettings &settings, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tform_about"));
    // Comes before the pixmap is loaded, because a ":/" path finds nothing until its resources are
    // registered.
    ensureResources();
    setWindowTitle(QStringLiteral("关于"));

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(QPixmap(QStringLiteral(":/shell/images/about.jpg")));

    auto *lines = new QVBoxLayout;
    // Object name and text of each label, in display order from top to bottom.
    const std::pair<const char *, QString> texts[] = {
        {"lb_version", QStringLiteral("Version:5.1")},
        {"lb_support", settings.supportContact},
        {"lb_maker", settings.maker},
        {"lb_supportunit", settings.supportUnit},
        {"lb_owner", settings.ownerLine},
    };
    for (const auto &[name, text] : texts) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        lines->addWidget(label);
    }
    lines->addStretch();

    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("bsSkinButton1"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto *top = new QHBoxLayout;
    top->addWidget(picture);
    top->addLayout(lines, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // Centred on the main window.
    if (parent) {
        // The dialog has no final size before it is shown, so it is sized first. A parent at
        // (100,100) of 800x600 has its centre at (499,399); a 400x300 dialog has (199,149), so it
        // moves to (300,250).
        adjustSize();
        move(parent->geometry().center() - rect().center());
    }
}

} // namespace shell
