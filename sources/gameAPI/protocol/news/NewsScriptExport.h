#pragma once

// The scripts' news functions (news_...).
namespace news_export {

void registerAll();

}  // namespace news_export
