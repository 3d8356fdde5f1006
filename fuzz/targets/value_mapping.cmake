qv_add_fuzz(value_mapping LIBS qv_model)
