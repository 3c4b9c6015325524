// What a header needs to declare a type's registration: `static void Reflect(TypeBuilder<T>& t);`
// for a component, `static void Reflect(RecordBuilder<R>& r);` for a plain record. The builders
// themselves are in engine/scene/TypeBuilder.h, for the .cpp file that defines Reflect.
#pragma once

namespace engine {

template <typename T>
class TypeBuilder;
template <typename R>
class RecordBuilder;

}  // namespace engine
