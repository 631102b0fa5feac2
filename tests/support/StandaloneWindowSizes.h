#pragma once

// A standalone main window taken through the sizes a window manager gives it while a player
// maximises, restores and drags it, with the "Input muted" banner showing and hidden. Needs a
// display server (DesktopWindowTest) and a test that links the standalone shell.

#include "framework/standalone/NimbralStandaloneFilterWindow.h"
#include "tests/support/DisplayServer.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <vector>

namespace nimbral::test
{
namespace standalonewindowsizes
{
/** The banner: the content's child that is not the editor. */
inline juce::Component* bannerOf (NimbralStandaloneFilterWindow::MainContentComponent& content)
{
    for (auto* child : content.getChildren())
        if (child != content.getEditor())
            return child;
    return nullptr;
}

/** Runs the message loop until the window, its content and the editor keep their bounds for a
    few slices: the window may answer a size with a size request of its own. */
inline void settle (NimbralStandaloneFilterWindow& window)
{
    auto layout = [&window]
    {
        auto* content = window.getMainContent();
        auto* editor = content != nullptr ? content->getEditor() : nullptr;
        return juce::String (window.getBounds().toString()) + "|" + (content != nullptr ? content->getBounds().toString() : "")
             + "|" + (editor != nullptr ? editor->getBounds().toString() : "");
    };

    auto last = layout();
    int steady = 0;
    pumpMessagesUntil ([&]
    {
        pumpMessages (20);
        const auto now = layout();
        steady = now == last ? steady + 1 : 0;
        last = now;
        return steady >= 4;
    }, 5000);
}

/** Expects the banner 4 % of the editor's height across the top (in a font of 0.7 of its label)
    and the editor whole below it, filling the rest of the window's content area. */
inline void expectBannerAndEditorFit (NimbralStandaloneFilterWindow& window, bool bannerShown, const juce::String& step)
{
    SCOPED_TRACE (step.toStdString());
    auto* content = window.getMainContent();
    ASSERT_NE (content, nullptr);
    auto* editor = content->getEditor();
    ASSERT_NE (editor, nullptr);

    const auto editorBounds = editor->getBounds();
    const auto strip = bannerShown ? (int) (editor->getHeight() * 0.04) : 0;
    EXPECT_EQ (content->isNotificationShowing(), bannerShown);

    auto* banner = bannerOf (*content);
    ASSERT_NE (banner, nullptr);
    EXPECT_EQ (banner->isVisible(), bannerShown);

    if (bannerShown)
    {
        EXPECT_EQ (banner->getBounds(), juce::Rectangle<int> (0, 0, content->getWidth(), strip))
            << "editor " << editorBounds.toString();

        if (auto* label = banner->getNumChildComponents() > 0 ? dynamic_cast<juce::Label*> (banner->getChildComponent (0)) : nullptr)
            EXPECT_NEAR (label->getFont().getHeight(), 0.7f * (float) label->getHeight(), 0.01f);
    }

    EXPECT_EQ (editorBounds.getPosition(), juce::Point<int> (0, strip)) << "banner " << strip << " rows";
    EXPECT_TRUE (content->getLocalBounds().contains (editorBounds))
        << "editor " << editorBounds.toString() << " in content " << content->getLocalBounds().toString();
    EXPECT_EQ (content->getBounds(), window.getContentComponentBorder().subtractedFrom (window.getLocalBounds()))
        << "content in window " << window.getBounds().toString();
    EXPECT_EQ (editorBounds.getBottom(), content->getHeight()) << "the editor leaves rows of the window unused";
    EXPECT_EQ (editorBounds.getWidth(), content->getWidth());
}
}

/** Gives a resizable standalone window, through the display server, the largest size the display
    allows, its first size, its smallest, a wide and a tall size of other aspects and its first
    size again, with the banner showing and then hidden, and checks the banner and the editor
    after each. */
inline void expectBannerAndEditorFollowWindowSizes (NimbralStandaloneFilterWindow& window)
{
    using namespace standalonewindowsizes;
    ASSERT_TRUE (window.isResizable());
    auto* limits = window.getConstrainer();
    ASSERT_NE (limits, nullptr);

    const auto userArea = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const auto first = window.getBounds().getBottomRight() - window.getPosition();
    const juce::Point<int> largest { juce::jmin (userArea.getWidth(), limits->getMaximumWidth()),
                                     juce::jmin (userArea.getHeight(), limits->getMaximumHeight()) };
    const juce::Point<int> smallest { limits->getMinimumWidth(), limits->getMinimumHeight() };

    const std::vector<std::pair<const char*, juce::Point<int>>> steps {
        { "largest", largest },
        { "first size", first },
        { "smallest", smallest },
        { "wide", { largest.x, (smallest.y + first.y) / 2 } },
        { "tall", { (smallest.x + first.x) / 2, largest.y } },
        { "first size again", first },
    };

    auto* holder = window.getPluginHolder();
    ASSERT_NE (holder, nullptr);

    for (const auto bannerShown : { true, false })
    {
        holder->muteInputValue = bannerShown;
        settle (window);
        expectBannerAndEditorFit (window, bannerShown, juce::String ("banner ") + (bannerShown ? "shown" : "hidden") + ", as opened");

        for (const auto& [name, size] : steps)
        {
            ASSERT_TRUE (resizeOnDisplay (window, size.x, size.y));
            settle (window);
            expectBannerAndEditorFit (window, bannerShown,
                                      juce::String ("banner ") + (bannerShown ? "shown" : "hidden") + ", window given the " + name + " "
                                          + juce::String (size.x) + " x " + juce::String (size.y) + ", now "
                                          + window.getBounds().toString());
        }
    }
}
}
