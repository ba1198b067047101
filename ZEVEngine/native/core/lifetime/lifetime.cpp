/*
 * Ties an object to its handles through a counted cell, made for the first handle and let go when
 * the object ends or revokes.
 */
#include "ZEVEngine/native/core/lifetime/lifetime.h"

#include <new>

#include "ZEVEngine/native/core/prerequisites.h"

namespace lifetime {

void releaseCell(LiveCell* cell) {
    if (cell && --cell->holders == 0) zev_free(cell);
}

bool LiveObject::endLife() {
    if (mEnded) return false;
    mEnded = true;
    delist();
    revokeHandles();
    return true;
}

void LiveObject::revokeHandles() {
    if (!mCell) return;
    // Marked before the release, which may free the cell.
    mCell->alive = false;
    releaseCell(mCell);
    mCell = nullptr;
}

LiveCell* LiveObject::acquireCell() {
    if (mEnded) return nullptr;
    if (!mCell) {
        void* memory = zev_malloc(sizeof(LiveCell));
        if (!memory) return nullptr;
        mCell = new (memory) LiveCell();
        mCell->holders = 1;
    }
    // A new cell's first handle makes 2 holders: object and handle.
    ++mCell->holders;
    return mCell;
}

}  // namespace lifetime
