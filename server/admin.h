// The operator's command: korvane-server account show|lock|unlock|revoke MOBILE
// [--db FILE]. It works on the database file directly, also while a server runs on
// it: the change is one transaction, recorded in admin_actions, and the running
// server acts on it within a second (kAdminPollMs): a locked or revoked account's
// connection ends, an unlocked number may ask for codes again.
//
//   show     the account: its balances, roles, lock, the token's last use (never
//            the token), and the number's sign-in lock-out if one is in force
//   lock     no sign-in of any kind until unlocked (kept in the file: a restart keeps it)
//   unlock   lifts the lock, and a lock-out of the number's one-time codes
//   revoke   the session token stops working: the next sign-in is by code
#pragma once

namespace server {

// argv holds what follows "account"; the exit status (0 done, 1 no such account or
// a database failure, 2 a bad command line).
int RunAccountCommand(int argc, char** argv);

}  // namespace server
