#pragma once
// The conversions between notification payloads (the platform's property values) and managed
// objects, for the notification interface's user info and remote payloads.
//
//     System::Object* managed = ToManagedValue(payload);        // raises on an unsupported type
//     uikit::PropertyValue back = ToPlatformValue(managed);     // None for null
//
// Platform → managed: a dictionary becomes a Dictionary<string, object>, an array a List<object>
// (null elements left out), a string a string, data a List<object> of boxed bytes, a date a
// boxed DateTime, integers a boxed long, reals a boxed double, booleans a boxed bool.
// Managed → platform: Dictionary<string, object> and Dictionary<object, object> (string keys
// only), List<object> (data when its first element is a byte), List<byte> and byte[] (data; an
// empty one is an empty array), string, DateTime (as universal time), int, long, float, double
// and bool; null values are left out of their container.
//
// Anything else raises the engine exception "Invalid key/value type."; the partial result is
// dropped. Both walks are bounded: a value nested deeper than kMaxNotificationPayloadDepth (a
// managed list may even hold itself) raises the same exception instead of exhausting the stack.
// Main thread only.
#include "Kits/Corvic/Collections.h"
#include "Kits/UIKit/PropertyList.h"

// The managed tick count of the platform's reference date 2001-01-01 00:00:00 UTC.
inline constexpr int64_t kReferenceDateTicks = 631139040000000000;

System::Object* ToManagedValue(const uikit::PropertyValue& value);
// Null for a value that is no dictionary.
cv::Dictionary<cv::Str, System::Object*>* ToManagedDictionary(const uikit::PropertyValue& dictionary);
uikit::PropertyValue ToPlatformValue(System::Object* value);
// A dictionary value, from a managed dictionary (null gives an empty one).
uikit::PropertyValue ToPlatformDictionary(System::Object* dictionary);
