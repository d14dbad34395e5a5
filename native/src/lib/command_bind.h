#pragma once
// Binds a module's plain C++ function to a command of the table: the parameter types say what
// the framework supplies and what the page sends, the keys name the page's arguments in order.
//
//   bind<&runner_pair>("url", "anonKey", "refreshToken", "userId")
//
// Parameters, read strictly left to right (the first that cannot be read answers its error):
//   shell::AppHandle&                 the application           (supplied, no key)
//   shell::Window                     the calling window        (supplied, no key)
//   const shell::InvokeBody&          the raw request body      (supplied, no key)
//   SomeState&                        a managed state, by type  (supplied, no key)
//   std::string                       text                      (one key)
//   std::optional<std::string>        text or null              (one key)
//   std::vector<std::string>          list of texts             (one key)
//   std::optional<shell::Json>        JSON value or null        (one key)
// Results: void and shell::Unit answer null; shell::Result<T> answers T or its error text;
// std::optional<T> answers null or T; anything else converts to JSON.
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "lib/command_call.h"

namespace vell {

using Answer = shell::Result<shell::OrderedJson>;  // fixed-order records keep their order
using CommandBody = std::function<Answer(CommandCall&)>;

namespace binding {

template <class T> struct is_optional : std::false_type {};
template <class T> struct is_optional<std::optional<T>> : std::true_type {};
template <class T> struct is_expected : std::false_type {};
template <class T, class E> struct is_expected<std::expected<T, E>> : std::true_type {};
template <class T> struct is_expected<shell::Result<T>> : std::true_type {};

template <class P>
using Plain = std::remove_cvref_t<P>;

template <class P>
constexpr bool is_data =
    std::is_same_v<Plain<P>, std::string> || std::is_same_v<Plain<P>, std::optional<std::string>> ||
    std::is_same_v<Plain<P>, std::vector<std::string>> || std::is_same_v<Plain<P>, std::optional<shell::Json>>;

template <class P>
constexpr bool is_supplied_value = std::is_same_v<Plain<P>, shell::Window>;

// References (the application, the request body, a managed state) are held by address.
template <class P>
using Held = std::conditional_t<is_data<P> || is_supplied_value<P>, Plain<P>, Plain<P>*>;

template <class P>
shell::Result<Held<P>> read(CommandCall& call, std::string_view key) {
    using T = Plain<P>;
    if constexpr (std::is_same_v<T, std::string>) return call.text(key);
    else if constexpr (std::is_same_v<T, std::optional<std::string>>) return call.text_or_null(key);
    else if constexpr (std::is_same_v<T, std::vector<std::string>>) return call.texts(key);
    else if constexpr (std::is_same_v<T, std::optional<shell::Json>>) return call.json_or_null(key);
    else if constexpr (std::is_same_v<T, shell::Window>) return call.window();
    else if constexpr (std::is_same_v<T, shell::AppHandle>) return &call.app();
    else if constexpr (std::is_same_v<T, shell::InvokeBody>) return const_cast<shell::InvokeBody*>(&call.body());
    else {
        static_assert(std::is_lvalue_reference_v<P> && std::is_class_v<T>,
                      "a command parameter is a page argument type, the app, the window, the body or a State&");
        return &call.state<T>();
    }
}

template <class P>
decltype(auto) unwrap(Held<P>& held) {
    if constexpr (std::is_pointer_v<Held<P>>) return static_cast<P>(*held);
    else return std::move(held);
}

template <class R>
Answer encode(R&& result) {
    using T = Plain<R>;
    if constexpr (is_expected<T>::value) {
        if (!result) return shell::fail(std::move(result.error()));
        if constexpr (std::is_void_v<typename T::value_type>) return shell::Json(nullptr);
        else return encode(std::move(*result));
    } else if constexpr (is_optional<T>::value) {
        if (!result) return shell::Json(nullptr);
        return encode(std::move(*result));
    } else {
        return shell::OrderedJson(std::forward<R>(result));
    }
}

template <class F> struct Signature;
template <class R, class... P>
struct Signature<R (*)(P...)> {
    using Result = R;
    using Params = std::tuple<P...>;
    static constexpr std::size_t data_count = (std::size_t(0) + ... + std::size_t(is_data<P>));
};

template <auto Fn, class... P, std::size_t... I>
Answer call_bound(CommandCall& call, const std::vector<std::string_view>& keys, std::tuple<P...>*,
                  std::index_sequence<I...>) {
    std::tuple<std::optional<Held<P>>...> held;
    std::optional<std::string> error;
    std::size_t next_key = 0;
    [[maybe_unused]] auto read_one = [&]<std::size_t N>(std::integral_constant<std::size_t, N>) {
        using Param = std::tuple_element_t<N, std::tuple<P...>>;
        std::string_view key = is_data<Param> ? keys[next_key++] : std::string_view();
        auto value = read<Param>(call, key);
        if (!value) return error = std::move(value.error()), false;
        std::get<N>(held).emplace(std::move(*value));
        return true;
    };
    if (!(read_one(std::integral_constant<std::size_t, I>()) && ...)) return shell::fail(std::move(*error));
    using R = typename Signature<decltype(Fn)>::Result;
    if constexpr (std::is_void_v<R>) {
        std::invoke(Fn, unwrap<P>(*std::get<I>(held))...);
        return shell::Json(nullptr);
    } else {
        return encode(std::invoke(Fn, unwrap<P>(*std::get<I>(held))...));
    }
}

}  // namespace binding

template <auto Fn, class... Keys>
CommandBody bind(Keys... keys) {
    using S = binding::Signature<decltype(Fn)>;
    static_assert(sizeof...(Keys) == S::data_count, "one key per page argument of the function");
    std::vector<std::string_view> names{std::string_view(keys)...};
    return [names](CommandCall& call) {
        return binding::call_bound<Fn>(call, names, static_cast<typename S::Params*>(nullptr),
                                       std::make_index_sequence<std::tuple_size_v<typename S::Params>>());
    };
}

}  // namespace vell
