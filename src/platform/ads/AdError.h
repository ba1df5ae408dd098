#pragma once
// An ad service's error: a numeric code as ad networks report them and a message, with the text
// form game code logs ("No fill.", "Network error.").
#include <string>

struct AdError {
    // The codes a real network uses for the same cases.
    enum Code {
        kInternal = 0,
        kInvalidRequest = 1,
        kNetwork = 2,
        kNoFill = 3,
        kNotReady = 4,
        kAlreadyShown = 5
    };

    int code = kInternal;
    std::string message;

    const std::string& ToString() const { return message; }
};

// What an impression earned: an integer value in micros of the currency.
struct AdValue {
    long long valueMicros = 0;
    std::string currencyCode;
};
