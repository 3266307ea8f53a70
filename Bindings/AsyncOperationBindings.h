#pragma once
// The managed handles of native asynchronous operations.
#include "Runtime/Mono/ScriptingAPI.h"

class AsyncOperation;

// A new managed object of the class (AsyncOperation or a class derived from it) that takes over
// the caller's reference of the operation; no managed constructor runs, so nothing can throw
// between the two. Null (the reference released) when the object cannot be made.
ScriptingObject* NewAsyncOperationHandle(ScriptingClassPtr klass, AsyncOperation* operation);
