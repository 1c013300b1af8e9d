/*
 * Defines the plugin entry "FirmProfile.companyClass", pointing at nv::CreateCompanyClass.
 */
#include "ledger/master/window/CompanyClass.h"

NV_DEFINE_PLUGIN({"FirmProfile.companyClass", nullptr, "companyClass", nullptr, &nv::CreateCompanyClass})
