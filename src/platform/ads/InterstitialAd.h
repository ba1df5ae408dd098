#pragma once
// A loaded full-screen ad. Its owner asks whether it can be shown, shows it once, and destroys it
// when done with it; a destroyed ad raises nothing more, whatever was on its way.
//
// Events, in the order a shown ad raises them: OnAdFullScreenContentOpened, OnAdImpressionRecorded,
// OnAdPaid, (OnAdClicked, when the player taps it,) OnAdFullScreenContentClosed; or
// OnAdFullScreenContentFailed alone when it cannot be shown. They are raised where the ad service
// raises its callbacks (AdService.h): subscribe before Show.
#include "platform/Event.h"
#include "platform/ads/AdError.h"

#include <string>

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;

    virtual bool CanShowAd() const = 0;
    virtual void Show() = 0;     // main thread
    virtual void Destroy() = 0;  // main thread
    virtual const std::string& adUnitId() const = 0;

    Event<AdValue> OnAdPaid;
    Event<> OnAdImpressionRecorded;
    Event<> OnAdClicked;
    Event<> OnAdFullScreenContentOpened;
    Event<> OnAdFullScreenContentClosed;
    Event<AdError> OnAdFullScreenContentFailed;
};
