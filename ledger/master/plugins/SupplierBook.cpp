/*
 * Defines the plugin entry "SupplierBook.shiiresakiClass", pointing at nv::CreateSupplierBook.
 */
#include "ledger/master/window/PartyRegisterEntry.h"

NV_DEFINE_PLUGIN({"SupplierBook.shiiresakiClass", nullptr, "shiiresakiClass", nullptr, &nv::CreateSupplierBook})
