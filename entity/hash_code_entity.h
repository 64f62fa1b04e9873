#pragma once
// The HashCode accessors shared by the entity classes whose context has the HashCode
// component (GameEntity, UiEntity).

#include "entity/shared/shared_components.h"

class IHashCodeEntity {
public:
    virtual ~IHashCodeEntity() = default;
    virtual Core::Common::HashCodeComponent* hashCode() const = 0;
    virtual bool hasHashCode() const = 0;
    virtual void AddHashCode(int newValue) = 0;
    virtual void ReplaceHashCode(int newValue) = 0;
    virtual void RemoveHashCode() = 0;
};
