/*
 * Binds a storage context to the caller's objects or to its own store and save queue, here where
 * both types are complete, as unique_ptr needs to delete them.
 */
#include "storage/SaveQueue.h"
#include "storage/StorageHost.h"
#include "storage/StorageState.h"

namespace wrenfold {

// Members initialise in declaration order: ownStore_ and ownSaves_ must stay declared before store
// and saves, which otherwise would dereference pointers not yet set.
StorageContext::StorageContext(AppState& theState, FileSystem& theFiles, Clock& theClock,
                               StorageHost& theHost, const CodePage& theCodePage,
                               SealedKeyring* theKeyring, StorageState* theStore,
                               SaveQueue* theSaves)
    : ownStore_(theStore == nullptr ? std::make_unique<StorageState>() : nullptr),
      ownSaves_(theSaves == nullptr ? std::make_unique<SaveQueue>() : nullptr), state(theState),
      files(theFiles), clock(theClock), host(theHost), codePage(theCodePage), keyring(theKeyring),
      store(theStore != nullptr ? *theStore : *ownStore_),
      saves(theSaves != nullptr ? *theSaves : *ownSaves_) {}

// Its own saves wait for a writing under way (SaveQueue).
StorageContext::~StorageContext() = default;

} // namespace wrenfold
