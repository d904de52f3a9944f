/*
 * Ties the shared store's beginTransaction and endTransaction to a scope, keeping the store's
 * pointer between them.
 */
#include "engine/platform/UserDefaultTransaction.h"

#include "engine/platform/UserDefault.h"

namespace engine {

UserDefaultTransaction::UserDefaultTransaction() : _store(UserDefault::getInstance()) { _store->beginTransaction(); }

UserDefaultTransaction::~UserDefaultTransaction() { _store->endTransaction(); }

}  // namespace engine
