/*
 * Compares the game's picture with stored golden images in one continuous run, where each step
 * builds on the state the last one left. Failed taps or slides end the test at once, while a
 * differing picture still lets the later ones be compared.
 */
#include <gtest/gtest.h>

#include <string>

#include "DressUpFixture.h"
#include "engine/node/Node.h"

namespace {

class DressUpGolden : public DressUpFixture {
protected:
    std::string golden(const std::string& name) { return std::string(MIREL_TEST_DIR) + "/goldens/" + name; }
    engine::Node* phoneLabel() { return NodeLookup::findBelow(inPhone("labelLayer"), "label"); }
};

// The hero in one outfit (an item of every part), seen with each page open, in the phone room
// with two pendants earned and one hung, and in the photo.
TEST_F(DressUpGolden, OutfitOnEveryPageThePhoneRoomAndThePhoto) {
    enterRoom(8, 0);
    // Counted from zero: 6 for part 0 is the node cloth_07.
    const int outfit[] = {6, 2, 4, 7};
    for (int part = 0; part < P030::kPartCount; ++part) {
        ASSERT_TRUE(openPage(part));
        ASSERT_TRUE(driver().tap(item(part, outfit[part])));
        wait(600);
        // Closes the page again; while it is open the other labels do nothing, so the next
        // openPage would fail.
        ASSERT_TRUE(driver().tap(inPage(part, "label")));
        ASSERT_TRUE(settle());
    }
    for (int part = 0; part < P030::kPartCount; ++part) {
        SCOPED_TRACE(part);
        ASSERT_TRUE(openPage(part));
        wait(2500);
        EXPECT_TRUE(driver().matchesGolden(golden("outfit_page_" + std::to_string(part + 1) + ".png"), 2));
        ASSERT_TRUE(driver().tap(inPage(part, "label")));
        ASSERT_TRUE(settle());
    }

    ASSERT_TRUE(driver().tap(phoneLabel()));
    // Touches can come back before the machine has slid in, so settle alone would be too early.
    wait(2000);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(driver().tap(shownNamed(inPhone("iconLayer"), "icon_02")));
    wait(2500);
    EXPECT_TRUE(driver().matchesGolden(golden("phone_room.png"), 2));

    ASSERT_TRUE(driver().tap(phoneLabel()));
    wait(2500);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(driver().tap(room()->getTopLayer()->getChildByName("camera")));
    wait(1500);
    EXPECT_TRUE(driver().matchesGolden(golden("photo.png"), 2));
}

}  // namespace
