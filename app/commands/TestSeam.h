#pragma once
// The seam through which an end-to-end test runs the real program without a person. It does
// nothing unless the environment variable OVELTA_TEST_LOGIN is set; the program carries no
// password of its own for it.
//
//   OVELTA_TEST_LOGIN=<user name>:<password>   (split at the first ':')
//
// When set:
//  - the login dialog types the two values into its fields and presses Login once, so the
//    normal check runs (a refused login leaves the dialog open for a person);
//  - message boxes take their first button without being shown, and each one is written to
//    standard error as "messagebox: <caption>: <text>";
//  - "ready" is written to standard output when the start-up has finished;
//  - a line "close" on standard input closes the open login dialog (as Cancel) or the main
//    window (as its Exit, the exit question answered Yes);
//  - a line "open <command id>" chooses that command of the main window's menus, as a click on
//    it does; the next dialog to come on screen writes "shown <class name>" to standard output
//    and stays open.
#include <QString>

#include <optional>

inline const char* const TEST_LOGIN_VARIABLE = "OVELTA_TEST_LOGIN";

struct TestLoginCredentials {
    QString name;
    QString password;
};

// The values of OVELTA_TEST_LOGIN; nullopt when it is not set or holds no ':'.
std::optional<TestLoginCredentials> TestSeamLogin();
bool TestSeamActive();
// Start of the process: scripted message boxes and the close channel, when the seam is set.
void InstallTestSeam();
// End of the start-up: "ready".
void TestSeamStarted();
