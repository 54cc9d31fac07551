/*
 * Splices '&' in at index addedBefore + 2: for 1, letter C and the mark give "Plu&gins - C".
 */
#include "processing/PluginMenuCaption.h"

namespace processing {

std::string addedPluginMenuCaption(int addedBefore) {
  std::string caption = "Plugins - ";
  caption += char(66 + addedBefore);
  const size_t mark = size_t(addedBefore) + 2;
  if (addedBefore < 0 || mark >= caption.size()) return caption;
  std::string marked = caption.substr(0, mark);
  marked += '&';
  marked += caption.substr(mark);
  return marked;
}

}  // namespace processing
