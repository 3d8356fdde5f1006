qv_add_fuzz(typed_values LIBS qv_platform)
