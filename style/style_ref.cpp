#include "style/style_ref.h"

#include "style/computed_style.h"

StyleRef::StyleRef(std::unique_ptr<ComputedStyle> style) : m_style(style.release()) {
  if (m_style != nullptr) m_style->m_references.fetch_add(1, std::memory_order_relaxed);
}

StyleRef::StyleRef(const StyleRef& other) : m_style(other.m_style) {
  if (m_style != nullptr) m_style->m_references.fetch_add(1, std::memory_order_relaxed);
}

StyleRef::~StyleRef() {
  if (m_style != nullptr && m_style->m_references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete m_style;
}
