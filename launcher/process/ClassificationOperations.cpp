/*
 * Rewrites the class of a point from a constant, another class, a threshold test or another field,
 * and copies the class out to the user data or the point source ID. Each transform changes the
 * point in place, so an operation sees what earlier ones left. Writes of a plain class go through
 * assign_class; only the folding of the flags into the class sets the two class fields itself, to
 * the same effect.
 */
#include "ClassificationOperations.h"

#include "AttributeValue.h"
#include "OptionText.h"
#include "PointFields.h"

void assign_class(PointRecord& point, std::uint8_t c) {
  point.extended_classification = c;
  // Classes above 31 do not fit the 5-bit field, so 40 is stored there as 0 and the 8-bit field
  // alone tells it from class 0.
  point.classification = c < 32 ? c : 0;
}

int SetClassificationOperation::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name()) << c_).write(buffer, size);
}

void SetClassificationOperation::transform(PointRecord& point) {
  assign_class(point, c_);
}

int ReplaceClassificationOperation::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name()) << from_ << to_).write(buffer, size);
}

// A class below 32 must match the 5-bit class and the 8-bit one: a point of class
// 40 has the 5-bit class 0 and is no point of class 0.
void ReplaceClassificationOperation::transform(PointRecord& point) {
  if (point_fields::extended_classification(point) != from_) return;
  if (from_ < 32 && point.classification != from_) return;
  assign_class(point, to_);
}

const char* ClassIfOperation::name() const {
  // Rows follow the order of Source and columns that of Test, so a new enumerator needs its entry
  // at the same position.
  static const char* const kNames[3][3] = {
      {"-class_if_z_below", "-class_if_z_above", "-class_if_z_between"},
      {"-class_if_intensity_below", "-class_if_intensity_above", "-class_if_intensity_between"},
      {"-class_if_attribute_below", "-class_if_attribute_above", "-class_if_attribute_between"}};
  return kNames[static_cast<int>(source_)][static_cast<int>(test_)];
}

int ClassIfOperation::write_option_text(char* buffer, std::size_t size) const {
  OptionText text(name());
  // The text has the index first (attributes only), then the bound or bounds, then the class.
  if (source_ == Source::kAttribute) text << index_;
  if (source_ == Source::kIntensity) {
    // Intensity bounds are held as doubles but written as whole numbers.
    text << static_cast<std::uint32_t>(low_);
    if (test_ == Test::kBetween) text << static_cast<std::uint32_t>(high_);
  } else {
    text << low_;
    if (test_ == Test::kBetween) text << high_;
  }
  return (text << c_).write(buffer, size);
}

std::uint32_t ClassIfOperation::needed_fields() const {
  // Indexed by Source, in the order of its enumerators. The classification is added for every
  // source because transform writes it.
  static const std::uint32_t kNeeded[] = {point_fields::kZ, point_fields::kIntensity,
                                          point_fields::kExtraBytes};
  return kNeeded[static_cast<int>(source_)] | point_fields::kClassification;
}

void ClassIfOperation::transform(PointRecord& point) {
  double v = source_ == Source::kZ           ? point_fields::z(point)
             : source_ == Source::kIntensity ? point.intensity
                                             : attribute_value(point, static_cast<std::int32_t>(index_));
  // Below and above are strict, while between includes both bounds: with low 10 and high 20, a
  // value of 10 is between but neither below nor above. A value that is not a number fails the
  // above and between tests.
  bool hit = test_ == Test::kBelow   ? !(v >= low_)  // a value that is not a number counts as below
             : test_ == Test::kAbove ? v > low_
                                     : v >= low_ && v <= high_;
  if (hit) assign_class(point, c_);
}

const char* ClassificationCopyOperation::name() const {
  static const char* const kNames[] = {"-classification_from_flags", "-classification_from_user_data",
                                       "-classification_from_intensity", "-user_data_from_classification",
                                       "-point_source_from_classification"};
  return kNames[static_cast<int>(kind_)];
}

std::uint32_t ClassificationCopyOperation::needed_fields() const {
  return kind_ == Kind::kFromFlags ? point_fields::kClassification | point_fields::kFlags : 0;
}

void ClassificationCopyOperation::transform(PointRecord& point) {
  switch (kind_) {
    case Kind::kFromFlags:
      // With no flag set there is nothing to fold in, and both class fields stay as they are.
      if (!point.synthetic_flag && !point.keypoint_flag && !point.withheld_flag) return;
      // The flags become bits 5, 6 and 7 over the 5-bit class: class 2 with the withheld flag
      // gives 2 + 128 = 130.
      point.extended_classification =
          static_cast<std::uint8_t>(point.classification | point.synthetic_flag << 5 |
                                    point.keypoint_flag << 6 | point.withheld_flag << 7);
      // At least one flag was set, so the new class is 32 or more and its 5-bit form is 0. The
      // flags are cleared because the class now carries them.
      point.classification = 0;
      point.synthetic_flag = point.keypoint_flag = point.withheld_flag = 0;
      point.extended_classification_flags &= 8u;  // the overlap bit stays
      break;
    case Kind::kFromUserData: {
      std::uint8_t u = point.user_data;
      // A point of the legacy type can only hold classes below 32; larger user data leaves its
      // class unchanged.
      if (point.extended_point_type != 0 || u < 32) assign_class(point, u);
      break;
    }
    case Kind::kFromIntensity: {
      // Only the low byte counts: intensity 258 gives class 2, while 40 is too large and changes
      // nothing.
      auto v = static_cast<std::uint8_t>(point.intensity & 0xFF);
      if (v < 32) assign_class(point, v);
      break;
    }
    case Kind::kToUserData:
      // The 5-bit class wins when it is not 0; otherwise the 8-bit class is taken, which also
      // covers classes of 32 and more.
      point.user_data = point.classification ? point.classification : point.extended_classification;
      break;
    case Kind::kToPointSource:
      point.point_source_ID = point.classification ? point.classification : point.extended_classification;
      break;
  }
}
