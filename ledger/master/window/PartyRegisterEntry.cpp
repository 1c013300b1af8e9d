/*
 * Implements the register component's single automation method. fcFrmOp checks and converts its
 * three by-reference arguments, then builds the register window for the side fixed at creation and
 * runs it modally. The two factories differ only in that side.
 */
#include "ledger/master/window/PartyRegisterEntry.h"

#include "ledger/common/CompanySettings.h"
#include "ledger/common/EntryVariants.h"
#include "ledger/master/window/PartyRegisterDialog.h"

#include <QApplication>

namespace nv {

void PartyRegisterComponent::BindMembers(Binder& b)
{
    b.Method("fcFrmOp", [](PartyRegisterComponent& self, Args a) { return self.fcFrmOp(a[0], a[1], a[2]); });
}

Variant PartyRegisterComponent::fcFrmOp(Variant& appFolder, Variant& menuMode, Variant& settings)
{
    std::string folder = appFolder.ToString();
    // Adds the trailing slash the dialog expects, so "app" becomes "app/". An empty folder becomes
    // "/".
    if (folder.empty() || folder.back() != '/') folder += '/';
    menuMode.ToInteger();   // must be a number; the side's own mode goes on to the journal
    CompanySettings record;
    try {
        UnpackSettingsArray(EntryArrayOf(settings, "Var_自社登録"), record);
    } catch (const EntryError& e) {
        throw AutomationError(CTL_E_TYPEMISMATCH, e.what());
    }
    // With no widget application, no dialog can be shown, so the call fails before any database is
    // opened.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw AutomationError(CTL_E_ILLEGALFUNCTIONCALL, "画面を表示できるアプリケーションがありません。");
    PartyRegisterDialog dialog(side_, folder, record);
    // Open gives its own message when it fails, so false just skips the window and "" is still
    // returned.
    if (dialog.Open()) dialog.exec();
    return Variant("");
}

Dispatch* CreateSupplierBook()
{
    return new PartyRegisterComponent(JournalSide::Purchases);
}

Dispatch* CreateCustomerBook()
{
    return new PartyRegisterComponent(JournalSide::Sales);
}

} // namespace nv
