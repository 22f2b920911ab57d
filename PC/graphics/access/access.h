// Operator access: the passwords-on switch and the level (Engineer, Technician, Operator) kept in
// the system list, the service access switch kept for the run, the checks that guarded
// functions call before acting, and the password questions behind them.
//
// Password texts stay inside this module and the system list: typed texts are compared through
// PasswordMatches (system_plist::CheckPassword) and wiped; what others may learn is the state
// (AccessState) and whether a typed text matches (VerifyAccessPassword). Service access is turned
// on only by a typed Service password. Every change of access state goes to the debug log,
// never a password.
#pragma once
#include <cstddef>

#include "System/action.h"

class sys_password_parm;

namespace opaccess {

// The levels of "Password Level".
constexpr int kEngineer = 0, kTechnician = 1, kOperator = 2;

// The longest password a field takes, and the buffer that holds one.
constexpr int kPasswordChars = 8;
constexpr std::size_t kPasswordBuffer = kPasswordChars + 1;

// True when the typed text matches the stored password (letter case not counted; an empty stored
// password matches only an empty text). False without the system list.
bool PasswordMatches(const char* typed, sys_password_parm* password);

// Asks for the Engineer password (which 0), or for the Engineer or the Technician password
// (which 1), until one matches (true) or the operator cancels (false).
bool AdminPasswordQuery(int which);
// The "Access Control" window, modal; true.
bool AdminPasswordControl();
// The "Service Access" password dialog for the Service password; true when it matched.
bool ServicePasswordQuery();

// True when passwords are off, the level is Engineer, or the Engineer password is given now.
bool CheckAdminPassword();
// True when no Service password is set or service access is on.
bool ServiceAccessOn();
// Off when on (after "Turn off service access?"); on when off and the Service password is given.
void ToggleServiceAccess();
bool GetServiceAccess();
// Sets the switch (and logs the change). Not exported to plug-ins: turning service access on
// from outside goes through VerifyAccessPassword.
__attribute__((visibility("hidden"))) void SetServiceAccess(bool on);

// What the application shell's recipe-control dialog may see: the switches and the level, not
// the passwords.
struct AccessState {
    bool passwordsOn = false;
    int level = kEngineer;
    bool serviceAccess = false;
};
AccessState CurrentAccess();
enum class AccessPassword { Service, Engineer, Technician };
// The shell's verifier: true when the typed text matches that password. A matching Service
// password turns service access on.
bool VerifyAccessPassword(AccessPassword which, const char* typed);
// Stores "Password Level" (0 to 2; false and nothing stored otherwise), logging the change.
bool SetPasswordLevel(int level);
// Stores "Administrator Password on", logging the change.
void SetPasswordsOn(bool on);

// Enable conditions of menu entries and buttons: the result is ServiceAccessOn, and the value of
// "Administrator Password on".
class ServiceAccessAction : public Action {
public:
    void Do(const std::byte* args, ActionValue& result) override;
};
class PasswordsOnAction : public Action {
public:
    void Do(const std::byte* args, ActionValue& result) override;
};

}  // namespace opaccess
