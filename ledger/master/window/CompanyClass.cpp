/*
 * Implements the automation method fcFrmOp. It builds a ModuleGlobal from the application folder
 * and element 0 of the settings array, runs CompanyForm modally on it, and writes the resulting
 * database name back into element 0. BindMembers exposes fcFrmOp by name and forwards the three
 * arguments in order.
 */
#include "ledger/master/window/CompanyClass.h"

#include "ledger/common/ModuleGlobal.h"
#include "ledger/master/window/CompanyForm.h"
#include "platform/ui/Prompt.h"

#include <QApplication>

namespace nv {

void CompanyClass::BindMembers(Binder& b)
{
    b.Method("fcFrmOp", [](CompanyClass& self, Args a) { return self.fcFrmOp(a[0], a[1], a[2]); });
}

Variant CompanyClass::fcFrmOp(Variant& appFolder, Variant& /*menuMode*/, Variant& settings)
{
    Variant& array = settings.Deref();
    if (!array.IsArray() || array.Array().items.empty())
        throw AutomationError(CTL_E_TYPEMISMATCH, "Var_自社登録は配列ではありません。");
    Variant& element0 = array.Array().items[0];
    ModuleGlobal g;
    g.AppFolderPath = appFolder.ToString();
    // A folder without a trailing slash gets one, so "app" becomes "app/"; an empty folder stays
    // empty.
    if (!g.AppFolderPath.empty() && g.AppFolderPath.back() != '/') g.AppFolderPath += '/';
    const std::string name = element0.Deref().IsEmpty() ? std::string() : element0.Deref().ToString();
    // The right-trimmed name is counted in UTF-8 characters, not bytes, against kDatabaseNameWidth
    // before FixedText pads it.
    if (Utf8CharCount(TrimRight(name)) > kDatabaseNameWidth)
        throw AutomationError(CTL_E_ILLEGALFUNCTIONCALL, "データベース名が50文字を超えています。");
    g.Settings.DatabaseName = FixedText(TrimRight(name), kDatabaseNameWidth);
    // The form needs a widget application; a core-only application is refused before any window is
    // made.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw AutomationError(CTL_E_ILLEGALFUNCTIONCALL, "画面を表示できるアプリケーションがありません。");
    CompanyForm form(g);
    if (!form.LoadNotice().isEmpty()) ui::Warn(form.LoadNotice(), &form);
    form.exec();
    // The form may have changed the database name, so element 0 gets the value that the settings
    // hold after the dialog closes.
    element0.Deref() = Variant(g.Settings.DatabaseName);
    return Variant("");
}

Dispatch* CreateCompanyClass()
{
    return new CompanyClass;
}

} // namespace nv
