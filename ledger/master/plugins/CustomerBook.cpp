/*
 * Defines the plugin entry "CustomerBook.uriagesakiClass", pointing at nv::CreateCustomerBook.
 */
#include "ledger/master/window/PartyRegisterEntry.h"

NV_DEFINE_PLUGIN({"CustomerBook.uriagesakiClass", nullptr, "uriagesakiClass", nullptr, &nv::CreateCustomerBook})
