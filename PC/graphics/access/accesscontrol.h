// The "Access Control" window: the level radio buttons (enabled while passwords are on) and the
// functions that turn passwords on or off, change the Engineer and Technician passwords and turn
// service access on or off. The toggles take effect at once; the chosen level is stored on Ok.
#pragma once

#include "PC/toolkit/boxes/messageboxes.h"

class PushButton;
class RadioButton;
class RadioGroup;

namespace opaccess {

class AccessControlDialog : public ButtonBox {
public:
    AccessControlDialog();
    ~AccessControlDialog() override;

    // Shows the window modally and deletes it.
    static void Run();

    // Level choices: a step down from Engineer, and the Operator level, ask nothing; a raise
    // asks for the password, and a refusal puts the previous choice back.
    int OnEngineer();
    int OnTechnician();
    int OnOperator();
    int OnPasswords();
    int OnChangePasswords();
    int OnServiceAccess();
    int OnOk();

    bool PasswordsOn() const { return passwordsOn_; }
    int ChosenLevel() const { return level_; }
    RadioButton* LevelButton(int level) const { return levels_[level]; }
    PushButton* PasswordsButton() const { return passwordsButton_; }
    PushButton* ServiceButton() const { return serviceButton_; }

private:
    bool Choose(int level, bool asks, int which);
    // Marks the chosen level's button (none while passwords are off) and redraws the group.
    void ShowLevel();

    bool passwordsOn_ = false;
    int level_ = 0;
    RadioGroup* group_ = nullptr;
    RadioButton* levels_[3] = {};
    PushButton* passwordsButton_ = nullptr;
    PushButton* serviceButton_ = nullptr;
};

}  // namespace opaccess
