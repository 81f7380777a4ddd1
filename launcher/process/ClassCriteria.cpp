/*
 * Decides by bit set whether a point's class removes it; a filter result of true removes the
 * point. The 8-bit criterion looks the class up in eight words, the 5-bit one in a single word.
 */
#include "ClassCriteria.h"

#include "OptionText.h"
#include "PointFields.h"

using namespace point_fields;

ClassSetCriterion::ClassSetCriterion(const std::uint32_t words[8]) {
  for (int i = 0; i < 8; ++i) words_[i] = words[i];
}

int ClassSetCriterion::write_option_text(char* buffer, std::size_t size) const {
  OptionText text(name());
  // The highest word goes first, so classes 224 to 255 lead the text and classes 0 to 31 end it.
  for (int i = 7; i >= 0; --i) text << words_[i];
  return text.write(buffer, size);
}

std::uint32_t ClassSetCriterion::needed_fields() const {
  return kClassification;
}

bool ClassSetCriterion::filter(const PointRecord& point) {
  unsigned c = extended_classification(point);
  // The upper three bits pick the word and the lower five the bit: class 40 is bit 8 of words_[1].
  return (words_[c >> 5] >> (c & 31u)) & 1u;
}

int Class5BitCriterion::write_option_text(char* buffer, std::size_t size) const {
  OptionText text(name());
  std::uint32_t set = selected();
  for (std::int32_t c = 0; c < 32; ++c)
    if (set & (1u << c)) text << c;
  return text.write(buffer, size);
}

std::uint32_t Class5BitCriterion::needed_fields() const {
  return kClassification;
}

bool Class5BitCriterion::filter(const PointRecord& point) {
  unsigned c = classification(point);
  // Without this test a point of class 40, whose 5-bit class is 0, would be judged as class 0.
  if (c == 0 && extended_classification(point) != 0) return keep_;
  return (mask_ >> c) & 1u;
}
