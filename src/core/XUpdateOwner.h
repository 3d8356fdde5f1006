#pragma once

namespace ywx {

class CDataFactory;
class XObj;

// What the update collector needs of the project that owns it.
class XUpdateOwner {
public:
    // The project as observers see it.
    virtual XObj* GetUpdateProject() = 0;
    // The factory whose objects the collector accepts.
    virtual CDataFactory* GetUpdateFactory() = 0;
    // The collector was closed: the project refuses edits until it is reset.
    virtual void OnCollectorClosed() = 0;
    virtual void BeforeUpdatesCleared() = 0;
    virtual void AfterUpdatesCleared() = 0;

protected:
    ~XUpdateOwner() = default;
};

}  // namespace ywx
