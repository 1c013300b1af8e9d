/*
 * Holds the register form as one table. BuildControls makes the widgets in this order, which is
 * the tab order, and the dialog picks out the txtFields entries as the party's fields. Controls
 * with the same area, row and column share a cell side by side. In row 2, column 1, for example,
 * the post code field, the 住所 caption and the address field share a cell, and the address field's
 * stretch takes the spare room. Word pairs give the supplier form's text first and the customer
 * form's second, as the register button's name does.
 */
#include "ledger/master/window/PartyRegisterControls.h"

#include "ledger/master/PartyBook.h"

namespace nv {

namespace {

using K = FormControl::Kind;

// Enter in a field moves to the next txtFields entry in table order: 0, 1, 8, 2, 7, 3, 6, 4, 9,
// 11, 10, and from 10 back to 0. The first control of a cell gives its span: the name field covers
// columns 1 to 4, the search key caption columns 3 and 4. The carried-forward caption's tip is set
// for the supplier form only. In the search area each caption is in row 0 above its control in row
// 1, and the search button spans both rows at their foot.
const FormControl kControls[] = {
    // The party's fields in the form's rows: captions, fields, their stars.
    {K::Caption, "lblLabels", 0, {"氏名", "氏名　"}, kPartyFields, 0, 0},
    {K::Field, "txtFields", 0, {}, kPartyFields, 0, 1, kName, 6132, 4},
    {K::Star, "Label3", 0, {}, kPartyFields, 0, 5, -1, 0, 1, Qt::AlignLeft},
    {K::Caption, "lblLabels", 1, {"ふりがな", "ふりがな　 "}, kPartyFields, 1, 0},
    {K::Field, "txtFields", 1, {}, kPartyFields, 1, 1, kKana, 2652},
    {K::Star, "Label3", 2, {}, kPartyFields, 1, 2, -1, 0, 1, Qt::AlignLeft},
    {K::Caption, "lblLabels", 8,
     {"検索キー（ふりがなの１文字目半角ｶﾀｶﾅ） ", "検索キー（ふりがなの１文字目半角ｶﾀｶﾅ）* "}, kPartyFields, 1, 3, -1, 0, 2},
    {K::Field, "txtFields", 8, {}, kPartyFields, 1, 5, kSearchKey, 372},
    {K::Star, "Label3", 3, {}, kPartyFields, 1, 5},
    {K::Spring, {}, -1, {}, kPartyFields, 1, 5},
    {K::Caption, "lblLabels", 7, "〒", kPartyFields, 2, 0},
    {K::Field, "txtFields", 2, {}, kPartyFields, 2, 1, kPostCode, 972, 4},
    {K::Caption, "lblLabels", 2, "住所", kPartyFields, 2, 1},
    {K::Field, "txtFields", 7, {}, kPartyFields, 2, 1, kAddress, 5412, 1, {}, 1},
    {K::Caption, "lblLabels", 3, "電話", kPartyFields, 3, 0},
    {K::Field, "txtFields", 3, {}, kPartyFields, 3, 1, kPhone, 1695},
    {K::Caption, "lblLabels", 6, {"Ｎｏ．", "Ｎｏ．*"}, kPartyFields, 3, 3},
    {K::Field, "txtFields", 6, {}, kPartyFields, 3, 4, kPartyNo, 1695},
    {K::Star, "Label3", 1, {}, kPartyFields, 3, 5},
    {K::Text, "Label4", 1, "（数字）", kPartyFields, 3, 5},
    {K::Spring, {}, -1, {}, kPartyFields, 3, 5},
    {K::Caption, "lblLabels", 4, "ＦＡＸ", kPartyFields, 4, 0},
    {K::Field, "txtFields", 4, {}, kPartyFields, 4, 1, kFax, 1695},
    {K::Caption, "lblLabels", 11, "登録時繰越金額", kPartyFields, 4, 3, -1, 0, 1, {}, 0, {"品名が前期残高で元帳に挿入", nullptr}},
    {K::Field, "txtFields", 9, {}, kPartyFields, 4, 4, kCarryForward, 1695},
    {K::Star, "Label3", 4, {}, kPartyFields, 4, 5, -1, 0, 1, Qt::AlignLeft},
    {K::Caption, "lblLabels", 10, "支払定日", kPartyFields, 5, 0},
    {K::Field, "txtFields", 11, {}, kPartyFields, 5, 1, kPaymentDay, 1680},
    {K::Caption, "lblLabels", 9, "請求期日", kPartyFields, 5, 3},
    {K::Field, "txtFields", 10, {}, kPartyFields, 5, 4, kBillingDay, 1695},
    {K::Caption, "lblLabels", 5, "〆切期日", kPartyFields, 6, 0},
    // A party closes on the company's day, which only 自社登録 sets.
    {K::TextCombo, "Cmb〆日", -1, {}, kPartyFields, 6, 1, kClosingDay, 1692, 1, {}, 0, "〆切期日は自社登録で入力してください。"},
    {K::Text, "Label2", 0, "〆切期日は自社登録で入力してください。", kPartyFields, 6, 2, -1, 0, 4},
    // The search: captions above their controls, the legend, the button.
    {K::Text, {}, -1, "検索対象", kPartySearch, 0, 0},
    {K::Combo, "CmbKensaku", -1, {}, kPartySearch, 1, 0, -1, 1092},
    {K::Text, {}, -1, "検索式", kPartySearch, 0, 1},
    {K::Combo, "CmbShiki", -1, {}, kPartySearch, 1, 1, -1, 852, 1, {}, 0, "Like：検索値が部分的に含まれていれば検索"},
    {K::Text, {}, -1, "検索値 ", kPartySearch, 0, 2},
    {K::Field, "txOya", -1, {}, kPartySearch, 1, 2, -1, 975},
    {K::Text, {}, -1, "検索結果のソート", kPartySearch, 0, 3},
    {K::Combo, "CmbSort", -1, {}, kPartySearch, 1, 3, -1, 1092},
    {K::Star, "Label3", 5, {}, kPartySearch, 0, 5},
    {K::Text, "Label2", 1, "は登録時に入力が必要です。", kPartySearch, 0, 5},
    {K::Button, "CmdKensaku", -1, "検索開始(&S)", kPartySearch, 0, 6, -1, 1212, 1, Qt::AlignBottom, 0, {}, 375, 2},
    // The buttons, and below them the record panel and the note.
    {K::Button, "cmdAdd", -1, "追加(&A)", kPartyButtons, 0, 0, -1, 972, 1, {}, 0, {}, 375},
    {K::Button, {"cmdTouroku", "cmdUpdate"}, -1, "登録(&R)", kPartyButtons, 0, 1, -1, 972, 1, {}, 0, {}, 375},
    {K::Button, "cmdDelete", -1, "削除(&D)", kPartyButtons, 0, 2, -1, 972, 1, {}, 0, {}, 375},
    {K::Button, "cmdData", -1, "データ入力(&I)", kPartyButtons, 0, 3, -1, 1572, 1, {}, 0, {}, 375},
    {K::Spring, {}, -1, {}, kPartyButtons, 0, 4},
    {K::Button, "cmdClose", -1, "閉じる(&C)", kPartyButtons, 0, 5, -1, 1092, 1, {}, 0, {}, 375},
    {K::Panel, "Data2", -1, "Data2 ", kPartyFoot, 0, 0, -1, 2412},
    {K::Text, "Label4", 0, "注　登録は追加をクリックしてからです。", kPartyFoot, 0, 1},
    {K::Spring, {}, -1, {}, kPartyFoot, 0, 2},
};

} // namespace

// A view of the static table, valid for the program's life.
std::span<const FormControl> PartyRegisterControls()
{
    return kControls;
}

} // namespace nv
