// The main() of every test program. TAV_TEST_PLANT_FAILURE=1 adds one failure
// after the chosen tests have run, while everything they set up (windows, X
// servers, children) is still there: the program must then end with a
// non-zero status, which the check of every test program in CTest sees
// (testkit/fails-nonzero.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

class PlantedFailure : public testing::Environment {
 public:
  void TearDown() override { ADD_FAILURE() << "planted failure: this run must end with a non-zero status"; }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (const char* plant = std::getenv("TAV_TEST_PLANT_FAILURE"); plant && std::strcmp(plant, "1") == 0)
    testing::AddGlobalTestEnvironment(new PlantedFailure);
  return RUN_ALL_TESTS();
}
