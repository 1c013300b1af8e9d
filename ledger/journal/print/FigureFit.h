#pragma once
// Figures whole inside their cells: a figure wider than its cell at the
// form's character size is printed with narrower half-width characters in
// that cell on that page alone, measured as the control lays it out; one that
// would not be readable even so refuses the print.
#include "engine/model/TvFedObject.h"
#include "ledger/journal/print/ReportPage.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nv {

class TvData;

// The property a page writes to narrow a field's figures.
inline constexpr const char* kNarrowProperty = "HanFontWidth";

// Half-width characters narrowed below this share of their own width (half
// their height) are no longer read with ease: the print refuses instead.
// The widest 64-bit total keeps above it in every cell of the forms.
inline constexpr int kNarrowestPercent = 36;

class FigureFit {
public:
    // The form the pages are printed on, as its file holds it.
    explicit FigureFit(std::unique_ptr<TvFedObject> form);
    ~FigureFit();

    // The half-width character width (1/100 point, twice the width as a form
    // stores it) at which `value` fits `field`'s cell; 0 when it fits as the
    // form has it, -1 when it does not fit at kNarrowestPercent. Fields that
    // are no figures (no numeric picture) always fit.
    int32_t WidthFor(const std::string& field, const Variant& value);
    // The field's width as the form has it (0: the face's own).
    int32_t FormWidth(const std::string& field) const;

    // Says which party, cell and value a figure is, for the refusal.
    using Describe = std::function<std::string(const ReportPage& page, const std::string& field)>;

    // Adds to each page, before a figure too wide for its cell, the width
    // that fits it, and puts the form's width back on the page after; throws
    // AmountOverflow naming the figure (describe) when one cannot fit.
    void Apply(std::vector<ReportPage>& pages, const Describe& describe);

private:
    std::unique_ptr<TvFedObject> form_;
    std::map<std::string, TvData*> figures_;   // by UTF-8 name
};

// The form file at `path` (as the control opens it).
std::unique_ptr<TvFedObject> ReadPrintForm(const std::string& path);

} // namespace nv
