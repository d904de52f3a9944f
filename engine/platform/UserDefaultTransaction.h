#pragma once

namespace engine {

class UserDefault;

// Makes every change to the shared store while it lives one transaction: the changes are
// written together when the outermost scope ends, so another program (or the next launch after
// a kill) sees all of them or none. Scopes nest; reads inside one see the changes at once.
class UserDefaultTransaction {
public:
    UserDefaultTransaction();
    ~UserDefaultTransaction();
    UserDefaultTransaction(const UserDefaultTransaction&) = delete;
    UserDefaultTransaction& operator=(const UserDefaultTransaction&) = delete;

private:
    UserDefault* _store;
};

}  // namespace engine
