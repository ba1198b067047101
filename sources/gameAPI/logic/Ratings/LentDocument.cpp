/*
 * Builds a dictionary for the scripts and takes it back, ending the loan before the tree behind it
 * is released.
 */
#include "sources/gameAPI/logic/Ratings/LentDocument.h"

plist::Elem LentDocument::rebuild() {
    release();
    mRoot = plist::createElement(plist::tDict, nullptr, nullptr);
    mLoan = engine_export::lendTree(mRoot);
    return plist::Elem(mRoot);
}

void LentDocument::release() {
    if (!mRoot) return;
    engine_export::endLoan(mLoan);
    plist::releaseElement(mRoot);
    mRoot = nullptr;
    mLoan = {};
}
