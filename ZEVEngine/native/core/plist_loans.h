#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/plist.h"

// Loans: an owner lends a tree (to the scripts) for a while. A loan ends when the owner ends it, or when its root
// is released as a tree or inside a larger one, whoever releases it: a borrower that asks for the root before
// every use never reaches a freed element.
namespace plist {

// A new loan of the tree under root; 0 for a null root.
uint32_t openLoan(Element* root);
// The lent root; null once the loan ended.
Element* loanRoot(uint32_t loan);
void endLoan(uint32_t loan);

}  // namespace plist
