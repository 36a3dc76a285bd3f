#pragma once

#include <QDialog>

namespace shell {

struct ConsoleSettings;

// The about box: picture, version and the installation's contact and owner lines.
class Tform_about : public QDialog
{
    Q_OBJECT

public:
    explicit Tform_about(const ConsoleSettings &settings, QWidget *parent = nullptr);
};

} // namespace shell
